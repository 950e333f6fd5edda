#include "run_child.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

extern char** environ;

namespace tr5 {

namespace {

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

}  // namespace

ChildResult run_disk_program(const std::filesystem::path& programs_dir, const std::string& name,
                             const std::filesystem::path& work_dir, const std::vector<HandedOn>& handed) {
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
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {ChildResult::died, 0};
  }
  if (WIFEXITED(status)) return {ChildResult::exited, WEXITSTATUS(status)};
  return {ChildResult::died, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

}  // namespace tr5
