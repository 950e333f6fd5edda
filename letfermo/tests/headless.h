#pragma once
// letfermo on the headless test harness: the whole game or one of its pages.
#include "console/testing.h"
#include "letfermo.h"

namespace letfermo::testing {

using console::testing::expect_shown;

struct LetfermoRun : console::testing::HeadlessProgram {
  LetfermoRun() : HeadlessProgram("letfermo", letfermo::run) {}
};

}  // namespace letfermo::testing
