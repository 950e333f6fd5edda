// Speed of the escape kernels and of plotting whole figures.
//   scalar loop, each vector kernel, and plot_figure on the headless display
//   (every pixel with its status line, pixel set and keyboard poll), with the
//   plotting thread alone and with the worker threads.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/machine.h"
#include "escape.h"
#include "figure_computer.h"
#include "kernels.h"
#include "plotting.h"
#include "zoom.h"

namespace {

using namespace plotfrac;

const FigureGrid kOverview{kOverviewOriginRe, kOverviewOriginIm, kOverviewStep, kOverviewStep};
const FigureGrid kDeep{-0.7436447860, 0.1318252536, 1e-9, 1e-9};

const FigureGrid& grid(int which) { return which == 0 ? kOverview : kDeep; }
const char* grid_name(int which) { return which == 0 ? "overview" : "deep"; }

struct Points {
  std::vector<double> re, im;
  long long iterations = 0;
};

const Points& points(int which) {
  static Points cache[2];
  Points& p = cache[which];
  if (p.re.empty()) {
    for (int row = 1; row <= kFigureSize; ++row)
      for (int col = 1; col <= kFigureSize; ++col) {
        p.re.push_back(pixel_re(grid(which), row));
        p.im.push_back(pixel_im(grid(which), col));
        p.iterations += iterate_point(p.re.back(), p.im.back());
      }
  }
  return p;
}

// One benchmark iteration is one figure: the Time column is the time per figure.
void per_figure(benchmark::State& state, const Points& p) {
  state.counters["iterations"] = static_cast<double>(p.iterations);
}

void BM_ScalarLoop(benchmark::State& state) {
  const Points& p = points(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int sum = 0;
    for (std::size_t i = 0; i < p.re.size(); ++i) sum += iterate_point(p.re[i], p.im[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetLabel(grid_name(static_cast<int>(state.range(0))));
  per_figure(state, p);
}
BENCHMARK(BM_ScalarLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void kernel_bench(benchmark::State& state, bool avx512) {
  const Kernel k = avx512 ? Kernel::avx512 : Kernel::avx2;
  if (!kernel_supported(k)) {
    state.SkipWithError("not supported here");
    return;
  }
  const int which = static_cast<int>(state.range(0));
  const int chains = static_cast<int>(state.range(1));
  const Points& p = points(which);
  std::vector<std::uint8_t> counts(p.re.size());
  const int n = static_cast<int>(p.re.size());
  for (auto _ : state) {
    if (avx512)
      compute_counts_avx512(chains, p.re.data(), p.im.data(), n, counts.data());
    else
      compute_counts_avx2(chains, p.re.data(), p.im.data(), n, counts.data());
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetLabel(std::string(grid_name(which)) + " chains " + std::to_string(chains));
  per_figure(state, p);
}
void BM_KernelAvx2(benchmark::State& state) { kernel_bench(state, false); }
void BM_KernelAvx512(benchmark::State& state) { kernel_bench(state, true); }
BENCHMARK(BM_KernelAvx2)->ArgsProduct({{0, 1}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelAvx512)->ArgsProduct({{0, 1}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond);

// The kernel plotting uses, alone on one core: what plotting is measured against.
void BM_BestKernel(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const Points& p = points(which);
  std::vector<std::uint8_t> counts(p.re.size());
  for (auto _ : state) {
    compute_counts(best_kernel(), p.re.data(), p.im.data(), static_cast<int>(p.re.size()), counts.data());
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetLabel(std::string(grid_name(which)) + " " + std::string(kernel_name(best_kernel())));
  per_figure(state, p);
}
BENCHMARK(BM_BestKernel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A whole figure through plot_figure on a headless machine; the script lets
// every poll find nothing, and Esc acknowledges the finished figure.
void BM_PlotFigure(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const bool threads = state.range(1) != 0;
  const int saved = compute_workers();
  set_compute_workers(threads ? saved : 0);
  {  // start the worker threads before timing: they live as long as the program
    FigureComputer warm(grid(which), 195);
    (void)warm.count(1, 195);
  }
  for (auto _ : state) {
    state.PauseTiming();
    console::Settings settings;
    settings.keys_script = "wait 100000\nkey Esc\n";
    auto m = std::make_unique<console::Machine>(settings, "plotfrac");
    auto& screen = m->screen();
    screen.set_mode(console::VideoMode::graphics);
    screen.graphics_color(1);
    screen.clear();
    draw_frame(screen);
    print_plotting_panel(screen);
    FigureParams figure;
    figure.origin_re = grid(which).origin_re;
    figure.origin_im = grid(which).origin_im;
    figure.step_re = grid(which).step_re;
    figure.step_im = grid(which).step_im;
    state.ResumeTiming();
    plot_figure(*m, figure, 1);
    state.PauseTiming();
    if (figure.row != kPastEnd) state.SkipWithError("figure not finished");
    m.reset();
    state.ResumeTiming();
  }
  set_compute_workers(saved);
  state.SetLabel(std::string(grid_name(which)) + (threads ? " all cores" : " one core"));
  per_figure(state, points(which));
}
BENCHMARK(BM_PlotFigure)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
