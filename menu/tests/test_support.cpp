/*
 * Gives each test a launcher on a headless machine with a directory of its own. open_menu makes
 * the directory, fills its disk folder and builds the machine on it; run_menu then also runs the
 * launcher to its end. Afterwards the snapshots, disk files and printed lines are read back
 * through the MenuRun, which owns both the directory and the machine.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "console/cp437.h"
#include "console/headless.h"

namespace menu_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "menu-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs the string's own buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A directory without owner write permission cannot be emptied, so the permissions come back
  // first. The error_code forms keep the destructor from throwing.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path, ec);
}

const console::Snapshot& MenuRun::snap(const std::string& name) const {
  const console::Snapshot* s = console::headless_record(*machine).find_snapshot(name);
  if (!s) throw std::runtime_error("no snapshot " + name);
  return *s;
}

std::string MenuRun::file(const std::string& name) const {
  // A missing file reads the same as an empty one; has_file tells them apart.
  if (!has_file(name)) return {};
  return read_bytes(dir->path / "disk" / name);
}

bool MenuRun::has_file(const std::string& name) const {
  return std::filesystem::is_regular_file(dir->path / "disk" / name);
}

console::Settings headless_settings(const std::filesystem::path& disk, const std::string& script,
                                    const RunOptions& options) {
  console::Settings s;
  s.display = console::DisplayKind::headless;
  s.disk_dir = disk.string();
  s.keys_script = script;
  s.memory_kb = options.memory_kb;
  s.mono_adapter = options.mono_adapter;
  return s;
}

MenuRun open_menu(const std::string& script, const RunOptions& options) {
  MenuRun run;
  run.dir = std::make_unique<TempDir>();
  const auto disk = run.dir->path / "disk";
  std::filesystem::create_directory(disk);
  // The files must be in place before the machine is built and the launcher can look for them.
  for (const auto& [name, bytes] : options.files) write_bytes(disk / name, bytes);
  console::Settings s = headless_settings(disk, script, options);
  // By default the printer file lies beside the disk folder, so it never shows up among the disk's
  // files.
  run.printer_path = options.printer.empty() ? (run.dir->path / "printer.txt").string() : options.printer;
  s.printer = run.printer_path;
  run.machine = std::make_unique<console::Machine>(s, "menu");
  return run;
}

MenuRun run_menu(const std::string& script, const RunOptions& options) {
  MenuRun run = open_menu(script, options);
  run.status = console::run_on(*run.machine, menu::run);
  return run;
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::vector<std::string> printed_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  // "a\r\n\r\nb" gives "a", "" and "b": one CR is dropped before each LF, a final LF adds no empty
  // line, and an unfinished last line is kept.
  for (char c : bytes) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace menu_test
