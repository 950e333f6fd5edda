#pragma once
// The figures the kernels are checked on: the overview, a deep window where
// counts run long, and ones whose points leave the range of a double.
#include <cstdint>
#include <vector>

#include "escape.h"
#include "figure_computer.h"
#include "zoom.h"

namespace plotfrac {

struct Window {
  const char* name;
  FigureGrid grid;
};

inline const Window kWindows[] = {
    {"overview", {kOverviewOriginRe, kOverviewOriginIm, kOverviewStep, kOverviewStep}},
    {"deep", {-0.7436447860, 0.1318252536, 1e-9, 1e-9}},
    {"wide", {-6, -6, 12.0 / 195, 12.0 / 195}},
    // Squares close to the largest double, and sums of them past it.
    {"vast", {-1.4e154, -1.4e154, 1.4e152, 1.4e152}},
    // An imaginary part whose square overflows, beside small real parts.
    {"tall", {-2, -1e300, 0.02, 1e298}},
};

// The plain loop's counts of every pixel from first_row on, row by row.
inline std::vector<int> reference_counts(const FigureGrid& g, int first_row) {
  std::vector<int> out;
  for (int row = first_row; row <= kFigureSize; ++row)
    for (int col = 1; col <= kFigureSize; ++col) out.push_back(iterate_point(pixel_re(g, row), pixel_im(g, col)));
  return out;
}

inline void points_of(const FigureGrid& g, std::vector<double>& re, std::vector<double>& im) {
  for (int row = 1; row <= kFigureSize; ++row)
    for (int col = 1; col <= kFigureSize; ++col) {
      re.push_back(pixel_re(g, row));
      im.push_back(pixel_im(g, col));
    }
}

// A run of n points along a line across the set, with the plain loop's counts.
struct ShortRun {
  std::vector<double> re, im;
  std::vector<int> want;
};

inline ShortRun short_run(int n) {
  ShortRun run;
  for (int i = 0; i < n; ++i) {
    run.re.push_back(-1.5 + 0.07 * i);
    run.im.push_back(0.3 - 0.05 * i);
    run.want.push_back(iterate_point(run.re.back(), run.im.back()));
  }
  return run;
}

inline int mismatches(const std::vector<int>& want, const std::uint8_t* got) {
  int bad = 0;
  for (std::size_t i = 0; i < want.size(); ++i) bad += want[i] != got[i];
  return bad;
}

}  // namespace plotfrac
