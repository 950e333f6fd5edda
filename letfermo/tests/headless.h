#pragma once
// Runs the game (or one of its pages) on a headless machine in a scratch
// folder, from a key script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "console/headless.h"
#include "console/machine.h"
#include "console/testing.h"
#include "letfermo.h"

namespace letfermo::testing {

struct LetfermoRun : console::testing::HeadlessProgram {
  LetfermoRun() : HeadlessProgram("letfermo", letfermo::run) {}
};

// The names the tests used before the harness; they go once no test uses them.

inline std::filesystem::path scratch_dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::temp_directory_path() /
             ("letfermo_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
              std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Run {
  std::unique_ptr<console::Machine> machine;
  int status = -1;

  const console::Snapshot& snap(const std::string& name) const {
    const console::Snapshot* s = console::headless_record(*machine).find_snapshot(name);
    if (!s) throw std::runtime_error("no snapshot " + name);
    return *s;
  }
};

inline Run run_script(const std::filesystem::path& dir, const std::string& script,
                      const std::function<int(console::Machine&)>& program) {
  console::Settings s;
  s.display = console::DisplayKind::headless;
  s.disk_dir = dir.string();
  s.keys_script = script;
  Run r;
  r.machine = std::make_unique<console::Machine>(s, "letfermo");
  r.status = console::run_on(*r.machine, program);
  return r;
}

}  // namespace letfermo::testing
