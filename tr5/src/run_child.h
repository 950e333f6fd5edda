#pragma once
// Starting a program of the disk: no shell, no arguments, in the disk folder.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cycle.h"

namespace tr5 {

// A descriptor the program inherits, named to it by a variable.
struct HandedOn {
  std::string variable;
  int fd = -1;
};

// Runs `programs_dir`/`name` with the current environment and the handed-on
// descriptors, in `work_dir`.
ChildResult run_disk_program(const std::filesystem::path& programs_dir, const std::string& name,
                             const std::filesystem::path& work_dir, const std::vector<HandedOn>& handed = {});

// Waits for a program tr5 started to end. An interrupt of tr5 is passed on
// to it, and a program that does not end soon after is killed: it is never
// left running when tr5 ends.
ChildResult wait_for_program(pid_t pid);

}  // namespace tr5
