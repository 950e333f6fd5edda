#include "run_child.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace tr5 {

ChildResult run_disk_program(const std::filesystem::path& programs_dir, const std::string& name,
                             const std::filesystem::path& work_dir) {
  const std::string path = (programs_dir / name).string();
  if (::access(path.c_str(), X_OK) != 0) return {ChildResult::not_started, 0};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  std::string arg0 = name;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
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
