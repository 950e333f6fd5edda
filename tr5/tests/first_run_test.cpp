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

namespace {

namespace fs = std::filesystem;
using display_tests::have_tool;
using display_tests::read_file;
using display_tests::run_output;
using display_tests::shell_word;
using display_tests::wait_for_file;
using display_tests::wait_until;

class FirstRun : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!socket_.empty()) std::system((tmux() + " kill-server >/dev/null 2>&1").c_str());
  }
  std::string tmux() const { return display_tests::tmux_on(socket_); }
  bool shows(const std::string& text) {
    return wait_until([&] { return run_output(tmux() + " capture-pane -p").find(text) != std::string::npos; });
  }
  void send(const std::string& keys) { std::system((tmux() + " send-keys " + keys).c_str()); }

  console::testing::TempDir scratch_;
  fs::path dir_ = scratch_.path();
  std::string socket_;
};

TEST_F(FirstRun, FromTheMenuToFineInTerminalsOfTheUsualSizes) {
  if (!have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  for (auto [cols, rows] : {std::pair{80, 24}, std::pair{200, 60}}) {
    TearDown();
    // A server of its own each time, its socket in the test's folder.
    static int servers = 0;
    socket_ = (dir_ / ("tmux" + std::to_string(++servers))).string();
    const fs::path disk = dir_ / ("disk" + std::to_string(servers)), status = dir_ / ("status" + std::to_string(servers));
    fs::create_directories(disk);
    // The status file comes whole (renamed into place), never read half written.
    const std::string part = status.string() + ".part";
    const std::string command = "TERM=tmux-256color " + shell_word(std::string(TR5_BIN_DIR) + "/tr5") +
                                " --display terminal --disk " + shell_word(disk.string()) + " 2>" +
                                shell_word((dir_ / "stderr").string()) + "; echo $? > " + shell_word(part) + "; mv " +
                                shell_word(part) + " " + shell_word(status.string()) + "; sleep 30";
    std::system((tmux() + " new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                 " -e TERM=tmux-256color " + shell_word(command))
                    .c_str());
    const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
    ASSERT_TRUE(shows("Il clinico")) << size << ": " << run_output(tmux() + " capture-pane -p") << read_file(dir_ / "stderr");
    EXPECT_TRUE(shows("FINE")) << size;
    // Down to FINE, one key at a time as a user types them.
    for (int i = 0; i < 6; ++i) {
      send("Down");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    send("Enter");
    EXPECT_TRUE(shows("Grazie")) << size << ": " << run_output(tmux() + " capture-pane -p");
    send("Space");
    ASSERT_TRUE(wait_for_file(status)) << size;
    EXPECT_EQ(read_file(status), "0\n") << size << ": " << read_file(dir_ / "stderr");
    EXPECT_EQ(display_tests::wait_for_output(tmux() + " display -p '#{alternate_on}'", "0\n"), "0\n") << size;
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
  const pid_t tr5 = fork();
  if (tr5 == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string bin = std::string(TR5_BIN_DIR) + "/tr5", disk = (dir_ / "disk").string();
    if (std::freopen((dir_ / "stderr").c_str(), "w", stderr) == nullptr) _exit(126);
    execl(bin.c_str(), bin.c_str(), "--display", "window", "--disk", disk.c_str(), nullptr);
    _exit(127);
  }
  auto window = [&] {
    std::string id = run_output(x + "xdotool search --name '^TR 5 - menu' 2>/dev/null | head -1");
    id.erase(id.find_last_not_of("\n ") + 1);
    return id;
  };
  std::string id;
  wait_until([&] { return !(id = window()).empty(); });
  EXPECT_FALSE(id.empty()) << read_file(dir_ / "stderr");
  int status = -1;
  if (!id.empty()) {
    std::system((x + "xdotool windowfocus --sync " + id + " >/dev/null 2>&1").c_str());
    for (int i = 0; i < 6; ++i) {
      std::system((x + "xdotool key Down >/dev/null 2>&1").c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::system((x + "xdotool key Return >/dev/null 2>&1").c_str());
    // The farewell stays until a key: one now and then, until the cycle ends.
    wait_until([&] {
      if (waitpid(tr5, &status, WNOHANG) != 0) return true;
      std::system((x + "xdotool key space >/dev/null 2>&1").c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return false;
    });
  }
  if (status == -1) {
    kill(tr5, SIGKILL);
    waitpid(tr5, nullptr, 0);
  }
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
      const std::string bin = std::string(TR5_BIN_DIR) + "/tr5";
      if (std::freopen((dir_ / "stderr").c_str(), "w", stderr) == nullptr) _exit(126);
      execl(bin.c_str(), bin.c_str(), "--display", "window", "--sound", sound, "--disk", disk.c_str(), nullptr);
      _exit(127);
    }
    const bool shown = wait_until([&] {
      return !run_output("DISPLAY=" + display + " xdotool search --name '^TR 5 - menu' 2>/dev/null").empty();
    });
    EXPECT_TRUE(shown) << sound << ": " << read_file(dir_ / "stderr");
    // The device is opened before the window shows the menu.
    EXPECT_EQ(fs::exists(speaker), std::string(sound) == "on") << sound;
    kill(tr5, SIGTERM);
    waitpid(tr5, nullptr, 0);
  }
}

}  // namespace
