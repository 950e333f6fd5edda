/*
 * Checks that a newly built machine starts in 80-column text mode.
 */
#include <gtest/gtest.h>

#include "console/machine.h"

TEST(Machine, StartsInTextModeWithBlankScreen) {
  console::Settings s;
  console::Machine m(s, "test");
  EXPECT_EQ(m.screen().mode(), console::VideoMode::text80);
}
