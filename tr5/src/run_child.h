#pragma once
// Starting a program of the disk: no shell, no arguments, in the disk folder.
#include <filesystem>
#include <string>

#include "cycle.h"

namespace tr5 {

// Runs `programs_dir`/`name` with the current environment, in `work_dir`.
ChildResult run_disk_program(const std::filesystem::path& programs_dir, const std::string& name,
                             const std::filesystem::path& work_dir);

}  // namespace tr5
