#pragma once
// Starting a program of the disk: no shell, no arguments, in the disk folder.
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

}  // namespace tr5
