#pragma once
// What the fuzz targets share, on the harness the tests use: the shipped
// files, and for the targets that run a whole program one scratch disk
// folder per process, emptied before each input, with a headless run on it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "console/harness.h"
#include "console/machine.h"

namespace tr5_fuzz {

inline std::string bytes_of(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A file of the shipped disk, read once.
inline const std::string& shipped(const std::string& name) {
  static std::map<std::string, std::string> files;
  auto it = files.find(name);
  if (it == files.end()) {
    const std::filesystem::path file = console::testing::shipped_disk() / name;
    if (!std::filesystem::is_regular_file(file)) std::abort();
    it = files.emplace(name, console::testing::read_file(file)).first;
  }
  return it->second;
}

// The scratch disk of this process, in the temporary folder (scripts/fuzz.sh
// gives each run one in memory, and removes it with whatever a target that
// stopped with _exit left there).
inline const console::testing::ScratchDisk& scratch_disk() {
  static const console::testing::ScratchDisk disk;
  return disk;
}

// A headless machine on the scratch folder, made once, for the targets that
// drive a reader through the disk.
inline console::Machine& scratch_machine(std::string_view program) {
  static console::Machine* machine =
      new console::Machine(console::testing::headless_settings(scratch_disk(), ""), program);
  return *machine;
}

// Runs a program on a headless machine in the scratch folder, the printer
// off; snapshots stay in memory. Returns the exit status.
inline int run_headless(std::string_view name, const std::string& script,
                        const std::function<int(console::Machine&)>& program) {
  console::testing::RunOptions options;
  options.printer = "off";
  console::Machine machine(console::testing::headless_settings(scratch_disk(), script, options), name);
  return console::run_on(machine, program);
}

}  // namespace tr5_fuzz
