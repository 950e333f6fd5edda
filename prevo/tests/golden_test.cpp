// prevo's main pages, whole, against their golden snapshots: the colour
// question, the title, the years page, a result and its detail pages.
#include <gtest/gtest.h>

#include "harness.h"

namespace prevo::testing {
namespace {

TEST(Golden, MainPages) {
  const std::vector<Line> lines = {{"88", "12", "24000000"}, {"87", "12", "22000000"}, {"86", "12", "20000000"}};
  const std::string script = snap("colour_question") + colour_mode() + snap("title") + to_years_page() +
                             snap("years") + years("89", "35") + salary_lines(lines) + snap("before_amount") +
                             key("Enter") + snap("result") + field("s") + snap("detail1") + key("Enter") +
                             snap("detail2") + key("Enter") + snap("closing");
  console::testing::HeadlessProgram run("prevo", prevo::run);
  console::testing::expect_golden_run(run, script, TR5_GOLDEN_DIR);
}

}  // namespace
}  // namespace prevo::testing
