// plotfrac's main pages, whole, on the shipped disk, against their golden
// snapshots: the title menu, the overview with its cursor, a zoom window,
// and a figure drawn to its end.
#include <gtest/gtest.h>

#include "script_fixture.h"

namespace plotfrac::testing {
namespace {

TEST(Golden, MainPages) {
  PlotfracRun run;
  console::testing::expect_golden_run_on_shipped_disk(
      run, "snap title\n" + kToOverview + "snap overview\nkeys B\nkeys E\nkeys E\nsnap zoom_window\n",
      TR5_GOLDEN_DIR);
  PlotfracRun figure;
  console::testing::expect_golden_run_on_shipped_disk(
      figure, kToOverview + kSmallWindow + "wait 60\nsnap figure_done\n", TR5_GOLDEN_DIR);
}

}  // namespace
}  // namespace plotfrac::testing
