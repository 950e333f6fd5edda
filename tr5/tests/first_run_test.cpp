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
using display_tests::read_text;
using display_tests::run_output;
using display_tests::wait_for_file;

class FirstRun : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!socket_.empty()) std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
  }
  std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  bool shows(const std::string& text, double seconds = 15) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (run_output(tmux() + " capture-pane -p").find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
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
    static int servers = 0;
    socket_ = "tr5first" + std::to_string(::getpid()) + "_" + std::to_string(++servers);
    const fs::path disk = dir_ / ("disk" + std::to_string(servers)), status = dir_ / ("status" + std::to_string(servers));
    fs::create_directories(disk);
    const std::string command = "TERM=tmux-256color " + std::string(TR5_BIN_DIR) + "/tr5 --display terminal --disk " +
                                disk.string() + " 2>" + (dir_ / "stderr").string() + "; echo $? > " + status.string() +
                                "; sleep 30";
    std::system((tmux() + " new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                 " -e TERM=tmux-256color '" + command + "'")
                    .c_str());
    const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
    ASSERT_TRUE(shows("Il clinico")) << size << ": " << run_output(tmux() + " capture-pane -p") << read_text(dir_ / "stderr");
    EXPECT_TRUE(shows("FINE")) << size;
    // Down to FINE, one key at a time as a user types them.
    for (int i = 0; i < 6; ++i) {
      send("Down");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    send("Enter");
    EXPECT_TRUE(shows("Grazie")) << size << ": " << run_output(tmux() + " capture-pane -p");
    send("Space");
    ASSERT_TRUE(wait_for_file(status, 10)) << size;
    EXPECT_EQ(read_text(status), "0\n") << size << ": " << read_text(dir_ / "stderr");
    EXPECT_EQ(display_tests::wait_for_output(tmux() + " display -p '#{alternate_on}'", "0\n", 5), "0\n") << size;
  }
}

// The window on an X server: the menu's title comes up, and FINE ends the
// cycle at the next key, with status 0.
TEST_F(FirstRun, FromTheMenuToFineInAWindow) {
  if (!have_tool("Xvfb") || !have_tool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t xvfb = fork();
  if (xvfb == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  close(fds[1]);
  char buf[32] = {};
  const ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  ASSERT_GT(n, 0) << "Xvfb did not start";
  std::string display = ":" + std::string(buf, static_cast<std::size_t>(n));
  display.erase(display.find_last_not_of("\n ") + 1);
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
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while ((id = window()).empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(id.empty()) << read_text(dir_ / "stderr");
  int status = -1;
  if (!id.empty()) {
    std::system((x + "xdotool windowfocus --sync " + id + " >/dev/null 2>&1").c_str());
    for (int i = 0; i < 6; ++i) {
      std::system((x + "xdotool key Down >/dev/null 2>&1").c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::system((x + "xdotool key Return >/dev/null 2>&1").c_str());
    // The farewell stays until a key: one now and then, until the cycle ends.
    const auto ends = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (waitpid(tr5, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < ends) {
      std::system((x + "xdotool key space >/dev/null 2>&1").c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  if (status == -1) {
    kill(tr5, SIGKILL);
    waitpid(tr5, nullptr, 0);
  }
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  ASSERT_TRUE(WIFEXITED(status)) << read_text(dir_ / "stderr");
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text(dir_ / "stderr");
}

}  // namespace
