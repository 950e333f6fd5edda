// A first run as a new user meets it: tr5 in terminals of the usual sizes
// and in a window, from the menu to FINE, on a disk folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/testing.h"
#include "probe_support.h"
#include "tr5_from_outside.h"

namespace {

namespace fs = std::filesystem;
using display_tests::have_tool;
using display_tests::read_file;
using display_tests::wait_for_file;
using display_tests::wait_until;

class FirstRun : public ::testing::Test {
 protected:
  console::testing::TempDir scratch_;
  fs::path dir_ = scratch_.path();
  tr5_testing::TmuxServer tmux_{dir_};
};

TEST_F(FirstRun, FromTheMenuToFineInTerminalsOfTheUsualSizes) {
  if (!have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  for (auto [cols, rows] : {std::pair{80, 24}, std::pair{200, 60}}) {
    // A server of its own each time, its socket in the test's folder.
    tmux_.open();
    const std::string n = std::to_string(tmux_.opened());
    const fs::path disk = dir_ / ("disk" + n), status = dir_ / ("status" + n);
    fs::create_directories(disk);
    tmux_.new_session(tr5_testing::tr5_in_pane("", disk, "", dir_ / "stderr", status), cols, rows);
    const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
    ASSERT_TRUE(tmux_.shows("Il clinico")) << size << ": " << tmux_.screen() << read_file(dir_ / "stderr");
    EXPECT_TRUE(tmux_.shows("FINE")) << size;
    // Down to FINE, one key at a time as a user types them.
    for (int i = 0; i < 6; ++i) {
      tmux_.send("Down");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    tmux_.send("Enter");
    EXPECT_TRUE(tmux_.shows("Grazie")) << size << ": " << tmux_.screen();
    tmux_.send("Space");
    ASSERT_TRUE(wait_for_file(status)) << size;
    EXPECT_EQ(read_file(status), "0\n") << size << ": " << read_file(dir_ / "stderr");
    EXPECT_EQ(display_tests::wait_for_output(tmux_.command() + " display -p '#{alternate_on}'", "0\n"), "0\n") << size;
  }
}

// The window on an X server: the menu's title comes up, and FINE ends the
// cycle at the next key, with status 0.
TEST_F(FirstRun, FromTheMenuToFineInAWindow) {
  if (!have_tool("Xvfb") || !have_tool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const display_tests::XServer server("1280x1024x24");
  const std::string& display = server.display();
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  const std::string x = "DISPLAY=" + display + " ";
  fs::create_directories(dir_ / "disk");
  const pid_t tr5 = tr5_testing::start_tr5_window(display, dir_ / "disk", dir_ / "stderr");
  const std::string id = tr5_testing::focus_window(display, "^TR 5 - menu");
  EXPECT_FALSE(id.empty()) << read_file(dir_ / "stderr");
  int status = -1;
  if (!id.empty()) {
    for (int i = 0; i < 6; ++i) {
      std::system((x + "xdotool key Down >/dev/null 2>&1").c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::system((x + "xdotool key Return >/dev/null 2>&1").c_str());
    status = tr5_testing::press_until_ended(display, tr5, "space");
  }
  tr5_testing::kill_unless_ended(tr5, status);
  ASSERT_TRUE(WIFEXITED(status)) << read_file(dir_ / "stderr");
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(dir_ / "stderr");
}

// --sound off is a silent window: no sound device is opened (SDL's disk
// driver makes its file when one is); with the sound on it is.
TEST_F(FirstRun, TheWindowOpensNoSoundDeviceWithTheSoundOff) {
  if (!have_tool("Xvfb") || !have_tool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const display_tests::XServer server("1280x1024x24");
  const std::string& display = server.display();
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  for (const char* sound : {"off", "on"}) {
    const fs::path disk = dir_ / (std::string("disk-") + sound), speaker = dir_ / (std::string("speaker-") + sound);
    fs::create_directories(disk);
    const pid_t tr5 = fork();
    if (tr5 == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", speaker.c_str(), 1);
      const std::string bin = tr5_testing::tr5_bin();
      if (std::freopen((dir_ / "stderr").c_str(), "w", stderr) == nullptr) _exit(126);
      execl(bin.c_str(), bin.c_str(), "--display", "window", "--sound", sound, "--disk", disk.c_str(), nullptr);
      _exit(127);
    }
    const bool shown = wait_until([&] {
      return !tr5_testing::window_titled(display, "^TR 5 - menu").empty();
    });
    EXPECT_TRUE(shown) << sound << ": " << read_file(dir_ / "stderr");
    // The device is opened before the window shows the menu.
    EXPECT_EQ(fs::exists(speaker), std::string(sound) == "on") << sound;
    kill(tr5, SIGTERM);
    waitpid(tr5, nullptr, 0);
  }
}

}  // namespace
