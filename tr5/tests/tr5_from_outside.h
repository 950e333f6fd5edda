#pragma once
// tr5 started as a user starts it, in a tmux pane or in a window on an X
// server, for the tests that drive it from outside.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "probe_support.h"

namespace tr5_testing {

inline std::string tr5_bin() { return std::string(TR5_BIN_DIR) + "/tr5"; }

// The shell line that runs tr5 on the terminal display of a pane:
// `settings` (VAR=value ...) before it, `args` after the disk, its errors
// into `errors`, and its status written whole into `status` when it ends
// (renamed into place, never read half written); the pane then stays a
// while to be read.
inline std::string tr5_in_pane(const std::string& settings, const std::filesystem::path& disk, const std::string& args,
                               const std::filesystem::path& errors, const std::filesystem::path& status) {
  using display_tests::shell_word;
  return "TERM=tmux-256color " + settings + " " + shell_word(tr5_bin()) + " --display terminal --disk " +
         shell_word(disk.string()) + " " + args + " 2>" + shell_word(errors.string()) + "; " +
         display_tests::shell_put_whole("$?", status) + "; sleep 30";
}

// A tmux server of our own, its socket in the test's folder; open() ends
// the one before and starts afresh. The last one ends with this.
class TmuxServer {
 public:
  explicit TmuxServer(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~TmuxServer() { end(); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  void open() {
    end();
    socket_ = folder_ / ("tmux" + std::to_string(++opened_));
  }
  void end() {
    if (socket_.empty()) return;
    std::system((command() + " kill-server >/dev/null 2>&1").c_str());
    socket_.clear();
  }
  bool running() const { return !socket_.empty(); }
  // How many servers were opened: the one running is that number.
  int opened() const { return opened_; }

  // The start of a tmux command on this server.
  std::string command() const { return display_tests::tmux_on(socket_); }
  // A detached session of `cols` x `rows` running the shell line `line`.
  void new_session(const std::string& line, int cols = 80, int rows = 25) const {
    std::system((command() + " new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                 " -e TERM=tmux-256color " + display_tests::shell_word(line))
                    .c_str());
  }
  std::string screen() const { return display_tests::run_output(command() + " capture-pane -p"); }
  // Waits until the pane shows `text` somewhere.
  bool shows(const std::string& text) const {
    return display_tests::wait_until([&] { return screen().find(text) != std::string::npos; });
  }
  // Keys by tmux's names (Down, Enter, C-c).
  void send(const std::string& keys) const { std::system((command() + " send-keys " + keys).c_str()); }
  // Text typed as it stands.
  void type(const std::string& text) const {
    std::system((command() + " send-keys -l " + display_tests::shell_word(text)).c_str());
  }
  // What the pane says of itself in tmux's `format` ("#{alternate_on}").
  std::string pane(const std::string& format) const {
    return display_tests::run_output(command() + " display -p " + display_tests::shell_word(format));
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path socket_;
  int opened_ = 0;
};

// tr5 on the window display of the X server `display`, `args` after the
// disk, its errors into `errors`; its process.
inline pid_t start_tr5_window(const std::string& display, const std::filesystem::path& disk,
                              const std::filesystem::path& errors, std::vector<std::string> args = {}) {
  args.insert(args.begin(), {tr5_bin(), "--display", "window", "--disk", disk.string()});
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (std::freopen(errors.c_str(), "w", stderr) == nullptr) _exit(126);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The window on `display` whose title matches `title` (a pattern, as
// xdotool reads it), or empty.
inline std::string window_titled(const std::string& display, const std::string& title) {
  std::string id = display_tests::run_output("DISPLAY=" + display + " xdotool search --name " +
                                             display_tests::shell_word(title) + " 2>/dev/null | head -1");
  id.erase(id.find_last_not_of("\n ") + 1);
  return id;
}

// Waits for the window on `display` whose title matches `title` and gives
// it the focus; its id, or empty when none came.
inline std::string focus_window(const std::string& display, const std::string& title) {
  std::string id;
  display_tests::wait_until([&] { return !(id = window_titled(display, title)).empty(); });
  if (!id.empty())
    std::system(("DISPLAY=" + display + " xdotool windowfocus --sync " + id + " >/dev/null 2>&1").c_str());
  return id;
}

// Presses `key` on `display` now and then until the process `pid` ends
// (a farewell that stays until a key); its wait status, or -1 when it did
// not end in time.
inline int press_until_ended(const std::string& display, pid_t pid, const std::string& key) {
  int status = -1;
  display_tests::wait_until([&] {
    if (waitpid(pid, &status, WNOHANG) != 0) return true;
    std::system(("DISPLAY=" + display + " xdotool key " + key + " >/dev/null 2>&1").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return false;
  });
  return status;
}

// Kills the process `pid` unless its wait status came (-1: not yet).
inline void kill_unless_ended(pid_t pid, int status) {
  if (status != -1) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace tr5_testing
