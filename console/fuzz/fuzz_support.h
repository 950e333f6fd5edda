#pragma once
// What the fuzz targets share: the shipped files, and for the targets that
// run a whole program one scratch disk folder per process, emptied before
// each input, with a headless run on it.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>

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
    std::ifstream in(std::filesystem::path(TR5_DISK_DIR) / name, std::ios::binary);
    if (!in) std::abort();
    it = files.emplace(name, std::string(std::istreambuf_iterator<char>(in), {})).first;
  }
  return it->second;
}

using Files = std::initializer_list<std::pair<std::string_view, std::string_view>>;

class ScratchDisk {
 public:
  static ScratchDisk& get() {
    static ScratchDisk disk;
    return disk;
  }
  const std::filesystem::path& path() const { return path_; }

  // The folder holds exactly these files.
  void reset(Files files) {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(entry.path());
    for (const auto& [name, bytes] : files) {
      std::ofstream out(path_ / std::string(name), std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) std::abort();
    }
  }

 private:
  // Files replaced by the programs are synced to the disk: in a folder in
  // memory that costs nothing, thousands of times a second.
  static std::filesystem::path base() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != 0) return tmp;
    if (std::filesystem::is_directory("/dev/shm")) return "/dev/shm";
    return std::filesystem::temp_directory_path();
  }
  // One folder per process, named for it: a run that ended without its
  // exit handlers (libFuzzer stops with _exit) is cleared by the next.
  ScratchDisk() {
    const std::filesystem::path folder = base();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("tr5-fuzz-", 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + 9, nullptr, 10);
      if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) std::filesystem::remove_all(entry.path(), ignored);
    }
    path_ = folder / ("tr5-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_, ignored);
    if (!std::filesystem::create_directory(path_, ignored)) std::abort();
    std::atexit([] {
      std::error_code ignored_too;
      std::filesystem::remove_all(get().path_, ignored_too);
    });
  }
  std::filesystem::path path_;
};

// A headless machine on the scratch folder, made once, for the targets that
// drive a reader through the disk.
inline console::Machine& scratch_machine(std::string_view program) {
  static console::Machine* machine = [&] {
    console::Settings settings;
    settings.disk_dir = ScratchDisk::get().path().string();
    return new console::Machine(settings, program);
  }();
  return *machine;
}

// Runs a program on a headless machine in the scratch folder; snapshots
// stay in memory. Returns the exit status.
inline int run_headless(std::string_view name, const std::string& script,
                        const std::function<int(console::Machine&)>& program) {
  console::Settings settings;
  settings.display = console::DisplayKind::headless;
  settings.disk_dir = ScratchDisk::get().path().string();
  settings.keys_script = script;
  settings.printer = "off";
  console::Machine machine(settings, name);
  return console::run_on(machine, program);
}

}  // namespace tr5_fuzz
