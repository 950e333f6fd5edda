#pragma once
// Where the disk's programs, the window module and the shipped disk files
// lie, found from the running program itself so that an installed tree can
// be moved. Installed: tr5 in games/, the programs and the module in
// lib/tr5/, the disk files in share/tr5/disk/. In a build tree every
// program lies in bin/ and share/tr5/disk/ beside it leads to the sources.
#include <filesystem>

namespace console {

// The folder of the running program; empty when the system cannot say.
std::filesystem::path own_folder();

// The folder of the disk's programs and the window module: lib/tr5 when the
// running program is tr5 on the games path, else its own folder. Empty when
// the system cannot say.
std::filesystem::path programs_folder();

// The shipped disk files, seen from tr5's folder. Empty when the system
// cannot say.
std::filesystem::path shipped_disk_folder();

}  // namespace console
