// elemquiz's main pages, whole, on the shipped disk, against their golden
// snapshots: the title picture, the help pages, a question and its answer.
#include <gtest/gtest.h>

#include "quiz_fixture.h"

namespace elemquiz_test {
namespace {

TEST(Golden, MainPages) {
  ElemquizRun run;
  console::testing::expect_golden_run_on_shipped_disk(
      run,
      "snap title\nkeys h\nsnap help1\nkey Space\nsnap help2\nkey Space\nkeys i\nsnap question\nkeys a\n"
      "snap wrong_answer\n",
      TR5_GOLDEN_DIR);
}

}  // namespace
}  // namespace elemquiz_test
