#pragma once
// The launcher on the headless test harness.
#include <string>

#include "console/cp437.h"
#include "console/testing.h"
#include "launcher.h"

namespace menu_test {

using console::repeat;
using console::testing::expect_shown;
using console::testing::lines_of;
using console::testing::read_file;
using console::testing::RunOptions;

struct MenuRun : console::testing::HeadlessProgram {
  MenuRun(console::testing::Reach reach = console::testing::Reach::owner)
      : HeadlessProgram("menu", menu::run, reach) {}
};

// The whole launcher run with the script.
inline MenuRun run_menu(const std::string& script, const RunOptions& options = {}) {
  MenuRun run;
  run.run(script, options);
  return run;
}

// A machine opened with the script, for tests that call pages themselves.
inline MenuRun open_menu(const std::string& script, const RunOptions& options = {}) {
  MenuRun run;
  run.open(script, options);
  return run;
}

}  // namespace menu_test
