#include "run_child.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>

#include "console/interrupt.h"

extern char** environ;

namespace tr5 {
namespace {

// How long a program has to end after tr5 passed an interrupt on.
constexpr std::chrono::milliseconds kInterruptGrace{3000};
// Without a process descriptor (an old kernel) the wait looks again this often.
constexpr int kLookAgainMs = 100;

// The environment of this process, with the handed-on variables set afresh.
std::vector<std::string> child_environment(const std::vector<HandedOn>& handed) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry = *e;
    bool replaced = false;
    for (const HandedOn& h : handed) replaced = replaced || entry.substr(0, h.variable.size() + 1) == h.variable + "=";
    if (!replaced) env.emplace_back(entry);
  }
  for (const HandedOn& h : handed) env.push_back(h.variable + "=" + std::to_string(h.fd));
  return env;
}

ChildResult result_of(int status) {
  if (WIFEXITED(status)) return {ChildResult::exited, WEXITSTATUS(status)};
  return {ChildResult::died, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

struct ProcessDescriptor {
  explicit ProcessDescriptor(pid_t pid) : fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
  ~ProcessDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

}  // namespace

ChildResult wait_for_program(pid_t pid) {
  using Clock = std::chrono::steady_clock;
  const ProcessDescriptor process(pid);
  bool passed_on = false;
  Clock::time_point grace_ends;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return result_of(status);
    if (ended < 0 && errno != EINTR) return {ChildResult::died, 0};
    // An interrupt of tr5 ends the program too, as Ctrl+C ends the whole
    // foreground group; one that outlasts the grace is killed.
    int timeout_ms = -1;
    if (const int sig = console::interrupt_signal(); sig && !passed_on) {
      ::kill(pid, sig);
      passed_on = true;
      grace_ends = Clock::now() + kInterruptGrace;
    }
    if (passed_on) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(grace_ends - Clock::now()).count();
      if (left <= 0) ::kill(pid, SIGKILL);
      timeout_ms = static_cast<int>(std::max<long long>(left, 0)) + 1;
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (process.fd >= 0) fds[count++] = {process.fd, POLLIN, 0};
    else timeout_ms = timeout_ms < 0 ? kLookAgainMs : std::min(timeout_ms, kLookAgainMs);
    // The wake stays readable once an interrupt came: looked at until then only.
    if (!passed_on && console::interrupt_wake_fd() >= 0) fds[count++] = {console::interrupt_wake_fd(), POLLIN, 0};
    ::poll(fds, count, timeout_ms);
  }
}

ChildResult run_disk_program(const std::filesystem::path& programs_dir, const std::string& name,
                             const std::filesystem::path& work_dir, const std::vector<HandedOn>& handed) {
  // Nothing more starts once tr5 is interrupted.
  if (const int sig = console::interrupt_signal()) return {ChildResult::died, sig};
  const std::string path = (programs_dir / name).string();
  if (::access(path.c_str(), X_OK) != 0) return {ChildResult::not_started, 0};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  // A descriptor duplicated onto itself loses its close-on-exec flag in the
  // child only: no other program of this process ever gets it.
  for (const HandedOn& h : handed) posix_spawn_file_actions_adddup2(&actions, h.fd, h.fd);
  std::vector<std::string> env = child_environment(handed);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = name;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return {ChildResult::not_started, 0};
  return wait_for_program(pid);
}

}  // namespace tr5
