// tr5 in a real terminal (tmux at 80 x 25), as a user meets it: what it
// says while it owns the screen, and how an interrupt ends it.
#include <gtest/gtest.h>
#include <signal.h>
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
using display_tests::wait_for_output;
using display_tests::wait_until;

// The processes a process started, from the kernel's list.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> out;
  std::istringstream list(read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
  for (pid_t child; list >> child;) out.push_back(child);
  return out;
}

class Tr5Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
    fs::create_directories(dir_ / "disk");
  }
  // Ends tmux, and waits for tr5, which may still be writing into the
  // folder that goes next.
  void TearDown() override {
    tmux_.end();
    if (tr5_ > 0) wait_until([&] { return display_tests::process_gone(tr5_); });
    tr5_ = -1;
  }

  // Starts tr5 on the terminal and waits for the menu; its process.
  pid_t start(const std::string& settings = "") {
    // A server of its own each time, its socket in the test's folder.
    tmux_.open();
    tmux_.new_session(tr5_testing::tr5_in_pane(settings, dir_ / "disk", "", dir_ / "stderr", dir_ / "status"));
    if (!tmux_.shows("Il clinico")) {
      why_ = "no menu on the terminal:\n" + tmux_.screen() + read_file(dir_ / "stderr");
      return -1;
    }
    const std::string shell = tmux_.pane("#{pane_pid}");
    const std::vector<pid_t> tr5 = children_of(static_cast<pid_t>(std::atol(shell.c_str())));
    why_ = "the shell " + shell + " runs " + std::to_string(tr5.size()) + " processes";
    tr5_ = tr5.size() == 1 ? tr5[0] : -1;
    return tr5_;
  }
  std::string status() {
    display_tests::wait_for_file(dir_ / "status");
    return read_file(dir_ / "status");
  }
  std::string screen_modes() { return wait_for_output(tmux_.command() + " display -p '#{alternate_on}'", "0\n"); }

  console::testing::TempDir scratch_;
  fs::path dir_ = scratch_.path();
  tr5_testing::TmuxServer tmux_{dir_};
  pid_t tr5_ = -1;
  std::string why_;  // why start() failed
};

TEST_F(Tr5Terminal, AnInterruptEndsTheCycleWith128AndTheSignalAndGivesTheTerminalBack) {
  const struct {
    int sig;  // 0: Ctrl+C typed, which the terminal reads as a key
    const char* status;
  } cases[] = {{0, "130\n"}, {SIGTERM, "143\n"}, {SIGHUP, "129\n"}};
  for (const auto& c : cases) {
    TearDown();
    fs::remove(dir_ / "status");
    const pid_t tr5 = start();
    ASSERT_GT(tr5, 0) << why_;
    if (c.sig)
      ::kill(tr5, c.sig);
    else
      tmux_.send("C-c");
    EXPECT_EQ(status(), c.status) << c.sig;
    EXPECT_EQ(screen_modes(), "0\n");
  }
}

TEST_F(Tr5Terminal, AKilledMenuIsSaidOnTheScreenAndAKeyEndsTheCycle) {
  const pid_t tr5 = start();
  ASSERT_GT(tr5, 0) << why_;
  const std::vector<pid_t> menu = children_of(tr5);
  ASSERT_EQ(menu.size(), 1u);
  ::kill(menu[0], SIGKILL);
  EXPECT_TRUE(tmux_.shows("tr5: the menu was ended by signal 9 (Killed)"));
  EXPECT_TRUE(tmux_.shows("Press a key to end."));
  EXPECT_FALSE(fs::exists(dir_ / "status"));  // it waits for the key
  tmux_.send("Space");
  EXPECT_EQ(status(), "1\n");
  EXPECT_EQ(screen_modes(), "0\n");
}

// Over SSH the speakers are the far machine's: no sound unless asked for,
// said once on standard error, and the window module is never loaded.
TEST_F(Tr5Terminal, OverSshTheSoundIsOffAndSaidAndTheWindowModuleStaysUnloaded) {
  const bool module_built = fs::exists(fs::path(TR5_BIN_DIR) / "tr5_sdl.so");
  const struct {
    const char* settings;
    bool sound;
  } cases[] = {{"SSH_CONNECTION=\"10.0.0.1 50000 10.0.0.2 22\"", false},
               {"SSH_CONNECTION=\"10.0.0.1 50000 10.0.0.2 22\" TR5_SOUND=on", true},
               {"TR5_SOUND=off", false}};
  for (const auto& c : cases) {
    TearDown();
    const pid_t tr5 = start(c.settings);
    ASSERT_GT(tr5, 0) << why_;
    const std::string maps = read_file("/proc/" + std::to_string(tr5) + "/maps");
    EXPECT_EQ(maps.find("tr5_sdl.so") != std::string::npos, c.sound && module_built) << c.settings;
    const bool said = read_file(dir_ / "stderr").find("tr5: no sound over SSH") != std::string::npos;
    EXPECT_EQ(said, std::string(c.settings).find("SSH") != std::string::npos && !c.sound) << c.settings;
  }
}

}  // namespace
