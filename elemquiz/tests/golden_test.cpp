// elemquiz's main pages, whole, on the shipped disk, against their golden
// snapshots: the title picture, the help pages, a question and its answer.
#include <gtest/gtest.h>

#include "quiz_fixture.h"

namespace elemquiz_test {
namespace {

TEST(Golden, MainPages) {
  ElemquizRun run;
  run.disk().install_shipped_disk();
  console::testing::expect_golden_run(run,
                                      "snap title\nkeys h\nsnap help1\nkey Space\nsnap help2\nkey Space\n"
                                      "keys i\nsnap question\nkeys a\nsnap wrong_answer\n",
                                      TR5_GOLDEN_DIR);
}

}  // namespace
}  // namespace elemquiz_test
