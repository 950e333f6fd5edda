#include "script_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/headless.h"
#include "console/numbers.h"
#include "overview.h"
#include "plotfrac.h"

namespace plotfrac::testing {

ScriptRun::ScriptRun() = default;

void ScriptRun::install_overview() {
  static const std::string picture = make_overview_picture();
  write("GRAFICO", picture);
}

void ScriptRun::write(const std::string& name, const std::string& bytes) {
  console::testing::write_file(dir_ / name, bytes);
}

std::string ScriptRun::read(const std::string& name) const { return console::testing::read_file(dir_ / name); }

bool ScriptRun::exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

int ScriptRun::run(const std::string& script) {
  console::Settings settings;
  settings.disk_dir = dir_.str();
  settings.keys_script = script;
  machine_ = std::make_unique<console::Machine>(settings, "plotfrac");
  return console::run_on(*machine_, plotfrac::run);
}

const console::Snapshot& ScriptRun::snap(const std::string& name) const {
  const console::Snapshot* s = console::headless_record(*machine_).find_snapshot(name);
  if (!s) {
    ADD_FAILURE() << "no snapshot " << name;
    static const console::Snapshot empty;
    return empty;
  }
  return *s;
}

std::string ScriptRun::text(const std::string& snap_name, int row, int col, int len) const {
  return snap(snap_name).text_at(row, col, len);
}

int ScriptRun::pixel(const std::string& snap_name, int x, int y) const {
  const auto& s = snap(snap_name);
  if (s.pixels.size() != 200) return -1;
  return s.pixels[y][x] - '0';
}

std::string params_file(float column, float row, double step, double origin_re, double origin_im) {
  std::string out;
  for (const std::string& line :
       {console::print_single(column), console::print_single(row), console::print_double_exact(step),
        console::print_double_exact(step), console::print_double_exact(origin_re),
        console::print_double_exact(origin_im)})
    out += line + "\r\n";
  return out;
}

}  // namespace plotfrac::testing
