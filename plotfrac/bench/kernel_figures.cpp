/*
 * Times one kernel on the overview figure. The points are computed once and shared by all calls, a
 * first single figure sets the batch size, and the fastest batch gives the result.
 */
#include "kernel_figures.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "escape.h"
#include "figure_computer.h"
#include "zoom.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace plotfrac {

namespace {

struct Points {
  std::vector<double> re, im;
};

const Points& overview_points() {
  // Built on the first call, before any clock starts, so the timings hold only the kernel's work.
  static const Points points = [] {
    const FigureGrid g{kOverviewOriginRe, kOverviewOriginIm, kOverviewStep, kOverviewStep};
    Points p;
    for (int row = 1; row <= kFigureSize; ++row)
      for (int col = 1; col <= kFigureSize; ++col) {
        p.re.push_back(pixel_re(g, row));
        p.im.push_back(pixel_im(g, col));
      }
    return p;
  }();
  return points;
}

// Batches long enough for a browser's coarse clock; the least disturbed one.
constexpr double kBatchMs = 25;
constexpr int kBatches = 15;

}  // namespace

double overview_ms(Kernel kernel, std::uint8_t* counts) {
  using clock = std::chrono::steady_clock;
  const Points& p = overview_points();
  const int n = static_cast<int>(p.re.size());
  auto batch = [&](int figures) {
    const auto start = clock::now();
    for (int i = 0; i < figures; ++i) compute_counts(kernel, p.re.data(), p.im.data(), n, counts);
    return std::chrono::duration<double, std::milli>(clock::now() - start).count() / figures;
  };
  const double first = batch(1);
  // A first figure of 2 ms gives batches of 12, and one of 40 ms batches of 1. The floor of 1e-3
  // avoids dividing by zero when a coarse clock reads no time at all; the batch is then capped at
  // 1000.
  const int figures = std::clamp(static_cast<int>(kBatchMs / std::max(first, 1e-3)), 1, 1000);
  double best = first;
  for (int i = 0; i < kBatches; ++i) best = std::min(best, batch(figures));
  return best;
}

}  // namespace plotfrac

#ifdef __EMSCRIPTEN__
// For the page's benchmark: the overview with the kernel figures use here.
extern "C" {
EMSCRIPTEN_KEEPALIVE double tr5_bench_overview_ms(std::uint8_t* counts) {
  return plotfrac::overview_ms(plotfrac::best_kernel(), counts);
}
EMSCRIPTEN_KEEPALIVE const char* tr5_bench_kernel() { return plotfrac::kernel_name(plotfrac::best_kernel()).data(); }
}
#endif
