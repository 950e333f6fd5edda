#pragma once
// Headless runs of the launcher on a scratch disk folder.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/headless.h"
#include "console/machine.h"
#include "launcher.h"

namespace menu_test {

struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
};

struct RunOptions {
  int memory_kb = 640;
  bool mono_adapter = false;
  std::string printer;                         // empty: printer.txt in the scratch folder
  std::map<std::string, std::string> files;    // written into the disk folder first
};

struct MenuRun {
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<console::Machine> machine;
  int status = -1;
  const console::Snapshot& snap(const std::string& name) const;
  std::string file(const std::string& name) const;  // bytes, "" when absent
  bool has_file(const std::string& name) const;
  std::string printer_path;
};

console::Settings headless_settings(const std::filesystem::path& disk, const std::string& script,
                                    const RunOptions& options);

// Runs the whole launcher with a key script.
MenuRun run_menu(const std::string& script, const RunOptions& options = {});

// Prepares a run without starting it, for tests that call pages directly.
MenuRun open_menu(const std::string& script, const RunOptions& options = {});

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::string& bytes);
// The lines (CR LF or LF) of the printer file, which holds UTF-8.
std::vector<std::string> printed_lines(const std::string& bytes);

using console::repeat;

}  // namespace menu_test
