#pragma once
// Running display_probe under real clients (tmux, Xvfb) from the tests.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "console/testing.h"

namespace display_tests {

using console::testing::kPatience;
using console::testing::process_gone;
using console::testing::read_file;
using console::testing::shell_word;
using console::testing::wait_until;

inline bool have_tool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The start of a tmux command on the server whose socket is `socket`. The
// socket is named from its own folder: a path longer than a socket's
// address holds (a deep checkout) would not do.
inline std::string tmux_on(const std::filesystem::path& socket) {
  return "cd " + shell_word(socket.parent_path().string()) + " && tmux -S " + shell_word(socket.filename().string()) +
         " -f /dev/null";
}

inline std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Waits for a file to appear; gives up early when `or_else` (a file that
// says it never will) appears first.
inline bool wait_for_file(const std::filesystem::path& p, const std::filesystem::path& or_else = {}) {
  wait_until([&] { return std::filesystem::exists(p) || (!or_else.empty() && std::filesystem::exists(or_else)); });
  return std::filesystem::exists(p);
}

// Runs `command` until it prints `want`; returns the last output.
inline std::string wait_for_output(const std::string& command, const std::string& want) {
  std::string got;
  wait_until([&] { return (got = run_output(command)) == want; });
  return got;
}

// Starts `args` with `env` added, keeping no descriptor of ours but
// `keep_fd`. It ends with the test, however the test ends: a server or a
// terminal left behind would hold the test's output open and the test
// runner waiting.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int keep_fd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    for (int fd = 3; fd < 256; ++fd)
      if (fd != keep_fd) close(fd);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// A shell command that writes `text` (as the shell expands it) into `file`
// whole, as put_whole does: a test that waits for the file reads it all.
inline std::string shell_put_whole(const std::string& text, const std::filesystem::path& file) {
  const std::string part = shell_word(file.string() + ".part");
  return "echo " + text + " > " + part + " && mv " + part + " " + shell_word(file.string());
}

// An Xvfb server of its own, for as long as this lives; display() is
// empty when none could be started.
class XServer {
 public:
  explicit XServer(const std::string& screen = "1600x1200x24") {
    // Servers started at the same moment by other tests may pick the same
    // display number, and one of them gives up: it is started again.
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) start(screen);
  }
  ~XServer() { stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& display() const { return display_; }

 private:
  void start(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Without -noreset the server resets each time its last client leaves
    // (each xdotool call), and a client connecting meanwhile is hung up on:
    // the window would not open.
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                 {}, fds[1]);
    close(fds[1]);
    // The number and its newline come in two writes: the pipe stays open
    // until the newline, or the server dies on the second write.
    std::string digits;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (c != '\n' && digits.size() < 16 && poll(&ready, 1, static_cast<int>(kPatience * 1000)) == 1 &&
           read(fds[0], &c, 1) == 1)
      if (c != '\n') digits += c;
    close(fds[0]);
    const int number = c == '\n' && !digits.empty() ? std::atoi(digits.c_str()) : -1;
    // Ours once it takes clients at that number and has not ended.
    bool ended = false;
    const bool answers = number >= 0 && wait_until([&] {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return ended = true;
      return takes_clients(number);
    });
    if (answers && !ended && waitpid(pid_, nullptr, WNOHANG) == 0) {
      display_ = ":" + std::to_string(number);
      return;
    }
    if (ended) pid_ = -1;
    stop();
  }
  static bool takes_clients(int number) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};

// Waits until keys.txt holds `lines` lines; returns what it holds then.
inline std::string wait_for_keys(const std::filesystem::path& dir, int lines) {
  std::string text;
  wait_until([&] {
    text = read_file(dir / "keys.txt");
    return std::count(text.begin(), text.end(), '\n') >= lines;
  });
  return text;
}

}  // namespace display_tests
