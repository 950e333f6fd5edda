#pragma once
// letfermo on the headless test harness: the whole game or one of its pages.
#include "console/testing.h"
#include "letfermo.h"

namespace letfermo::testing {

using console::testing::expect_shown;

struct LetfermoRun : console::testing::HeadlessProgram {
  LetfermoRun(console::testing::Reach reach = console::testing::Reach::owner)
      : HeadlessProgram("letfermo", letfermo::run, reach) {}
};

}  // namespace letfermo::testing
