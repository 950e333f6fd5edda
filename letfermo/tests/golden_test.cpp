// letfermo's main pages, whole, against their golden snapshots: the options
// page, the speed question, the board at the start and later, the invasion.
#include <gtest/gtest.h>

#include "headless.h"

namespace letfermo::testing {
namespace {

TEST(Golden, MainPages) {
  LetfermoRun run;
  console::testing::expect_golden_run_on_shipped_disk(
      run,
      "snap options\nkeys cn\nkey Enter\nsnap speed_question\nkeys 0\nsnap board\nwait 3\nsnap board_later\n"
      "wait 200\nsnap invasion\n",
      TR5_GOLDEN_DIR);
}

}  // namespace
}  // namespace letfermo::testing
