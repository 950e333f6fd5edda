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

}  // namespace
