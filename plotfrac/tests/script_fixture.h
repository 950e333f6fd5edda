#pragma once
// plotfrac on the headless test harness, and the keys and files its tests share.
#include <string>

#include "console/testing.h"
#include "plotfrac.h"

namespace plotfrac::testing {

using console::testing::expect_shown;
using console::testing::ScratchDisk;

// Keys that lead from the title page to an entry and confirm it.
inline const std::string kToOverview = "key Down\nkey Enter\n";
inline const std::string kToZoomFigure = "key Down\nkey Down\nkey Enter\n";
inline const std::string kToContinue = "key Up\nkey Enter\n";
// From the cursor at its start, a 3 x 3 window confirmed at once.
inline const std::string kSmallWindow = "keys B\nkey Enter\n";

struct PlotfracRun : console::testing::HeadlessProgram {
  PlotfracRun(console::testing::Reach reach = console::testing::Reach::owner)
      : HeadlessProgram("plotfrac", plotfrac::run, reach) {}
};

// Writes the shipped overview picture on the disk.
void install_overview(const ScratchDisk& disk);
// The pixel value (0-3) of a graphics snapshot; -1 on a text screen.
int pixel(const console::Snapshot& snap, int x, int y);
// The six lines of a parameter file.
std::string params_file(float column, float row, double step, double origin_re, double origin_im);

}  // namespace plotfrac::testing
