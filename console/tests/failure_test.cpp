/*
 * Checks that a failure carries the location last set with `at`, even when the code that raises it
 * was given no machine. The location comes from the machine opened last among those still open,
 * and is 0 when none is.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "console/machine.h"
#include "console/numbers.h"
#include "console/testing.h"

namespace {

using console::testing::failure_of;

// Services that have no machine at hand still report where the program is.
TEST(Failure, RaisedAnywhereCarriesTheMachinesLocation) {
  console::testing::TempDir dir;
  console::Settings settings;
  settings.disk_dir = dir.str();
  console::Machine m(settings, "test");
  m.at(4050);
  // Apart from the write after close, the raisers are handed no machine, so 4050 can reach them
  // only through state shared across the program.
  const std::pair<const char*, std::function<void()>> raisers[] = {
      {"item past the end", [] { console::InputFile("X", " \r\n").read_item(); }},
      {"line past the end", [] { console::InputFile("X", "").read_line(); }},
      {"mask of a number given a text", [] { console::format_using("##", {"a"}); }},
      {"mask of a text given a number", [] { console::format_using("&", {1}); }},
      {"damaged picture", [] {
         console::GraphicsBuffer buffer;
         console::decode_picture("\xFD", buffer);
       }},
      {"write after close", [&] {
         console::OutputFile f = m.disk().create("A");
         f.close();
         f.write("x");
       }},
  };
  for (const auto& [what, raise] : raisers) EXPECT_EQ(failure_of(raise).location, 4050) << what;
  EXPECT_EQ(failure_of([] { console::format_using("##", {"a"}); }).code, console::error::type_mismatch);
}

TEST(Failure, TheMachineOpenedLastGivesTheLocation) {
  auto raise = [] { console::InputFile("X", "").read_line(); };
  EXPECT_EQ(failure_of(raise).location, 0) << "no machine open";
  auto first = std::make_unique<console::Machine>(console::Settings{}, "first");
  first->at(10);
  {
    // While `second` lives its 20 hides the 10 of `first`, which shows again once the block ends.
    console::Machine second(console::Settings{}, "second");
    second.at(20);
    EXPECT_EQ(failure_of(raise).location, 20);
  }
  EXPECT_EQ(failure_of(raise).location, 10);
  // Closed out of order: the one still open gives it.
  console::Machine third(console::Settings{}, "third");
  third.at(30);
  // `second` is gone already, so `third` is now the only machine open.
  first.reset();
  EXPECT_EQ(failure_of(raise).location, 30);
}

}  // namespace
