// Speed of the escape kernels and of plotting whole figures.
//   scalar loop, each vector kernel (the two-lane one too), and plot_figure
//   on the headless display (every pixel with its status line, pixel set and
//   keyboard poll), with the plotting thread alone and with the worker threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "console/machine.h"
#include "console/numbers.h"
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

void kernel_bench(benchmark::State& state, Kernel k,
                  void (*run)(int chains, const double* c_re, const double* c_im, int n, std::uint8_t* counts)) {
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
    run(chains, p.re.data(), p.im.data(), n, counts.data());
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetLabel(std::string(grid_name(which)) + " chains " + std::to_string(chains));
  per_figure(state, p);
}
void BM_KernelVec128(benchmark::State& state) { kernel_bench(state, Kernel::vec128, compute_counts_vec128); }
void BM_KernelAvx2(benchmark::State& state) { kernel_bench(state, Kernel::avx2, compute_counts_avx2); }
void BM_KernelAvx512(benchmark::State& state) { kernel_bench(state, Kernel::avx512, compute_counts_avx512); }
BENCHMARK(BM_KernelVec128)->ArgsProduct({{0, 1}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelAvx2)->ArgsProduct({{0, 1}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelAvx512)->ArgsProduct({{0, 1}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond);

// Each kernel as plotting runs it (its own number of chains), alone on one core.
void BM_Kernel(benchmark::State& state) {
  const auto k = static_cast<Kernel>(state.range(1));
  if (!kernel_supported(k)) {
    state.SkipWithError("not supported here");
    return;
  }
  const int which = static_cast<int>(state.range(0));
  const Points& p = points(which);
  std::vector<std::uint8_t> counts(p.re.size());
  for (auto _ : state) {
    compute_counts(k, p.re.data(), p.im.data(), static_cast<int>(p.re.size()), counts.data());
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetLabel(std::string(grid_name(which)) + " " + std::string(kernel_name(k)));
  per_figure(state, p);
}
BENCHMARK(BM_Kernel)
    ->ArgsProduct({{0, 1},
                   {static_cast<int>(Kernel::vec128), static_cast<int>(Kernel::avx2), static_cast<int>(Kernel::avx512)}})
    ->Unit(benchmark::kMillisecond);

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

// The counts of a whole figure through FigureComputer, row by row as
// plotting takes them, without drawing: the kernel plus the hand-over.
// range(1): worker threads (0: the calling thread alone).
void BM_Computer(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int workers = static_cast<int>(state.range(1));
  const int saved = compute_workers();
  set_compute_workers(workers);
  {
    FigureComputer warm(grid(which), 195);
    (void)warm.count(1, 195);
  }
  for (auto _ : state) {
    FigureComputer computer(grid(which), 1);
    unsigned sum = 0;
    for (int row = 1; row <= kFigureSize; ++row) sum += computer.row_counts(row)[kFigureSize - 1];
    benchmark::DoNotOptimize(sum);
  }
  set_compute_workers(saved);
  state.SetLabel(std::string(grid_name(which)) + " workers " + std::to_string(workers));
  per_figure(state, points(which));
}
void worker_counts(benchmark::internal::Benchmark* b);
BENCHMARK(BM_Computer)->Apply(worker_counts)->Unit(benchmark::kMillisecond)->UseRealTime();

// A headless machine in graphics mode with the plotting panel, as a figure
// starts; its script lets every poll find nothing for a long while, then Esc.
std::unique_ptr<console::Machine> plotting_machine() {
  console::Settings settings;
  settings.keys_script = "wait 1000000000\nkey Esc\n";
  auto m = std::make_unique<console::Machine>(settings, "plotfrac");
  auto& screen = m->screen();
  screen.set_mode(console::VideoMode::graphics);
  screen.graphics_color(1);
  screen.clear();
  draw_frame(screen);
  print_plotting_panel(screen);
  return m;
}

// Busy threads, one per processor, for as long as it lives: a machine loaded
// by other programs (a build on every core).
class BusyMachine {
 public:
  BusyMachine() {
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
      threads_.emplace_back([this] {
        double x = 1;
        while (!stop_.load(std::memory_order_relaxed)) {
          for (int k = 0; k < 1000; ++k) x = x * 1.0000001 + 1e-9;
          benchmark::DoNotOptimize(x);
        }
      });
  }
  ~BusyMachine() {
    stop_.store(true);
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// A whole figure through plot_figure; Esc acknowledges the finished figure.
// range(1): worker threads (0: the plotting thread alone); range(2): 1 on a
// machine kept busy on every core meanwhile.
void BM_PlotFigure(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int workers = static_cast<int>(state.range(1));
  std::optional<BusyMachine> busy;
  if (state.range(2)) busy.emplace();
  const int saved = compute_workers();
  set_compute_workers(workers);
  {  // start the worker threads before timing: they live as long as the program
    FigureComputer warm(grid(which), 195);
    (void)warm.count(1, 195);
  }
  // Timed by hand, the figure alone: pausing the benchmark's timers reads
  // the CPU time of every thread, which costs more than a figure's tail.
  for (auto _ : state) {
    auto m = plotting_machine();
    FigureParams figure;
    figure.origin_re = grid(which).origin_re;
    figure.origin_im = grid(which).origin_im;
    figure.step_re = grid(which).step_re;
    figure.step_im = grid(which).step_im;
    const auto start = std::chrono::steady_clock::now();
    plot_figure(*m, figure, 1);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (figure.row != kPastEnd) state.SkipWithError("figure not finished");
  }
  set_compute_workers(saved);
  state.SetLabel(std::string(grid_name(which)) +
                 (workers == 0 ? std::string(" one core") : " workers " + std::to_string(workers)) +
                 (busy ? " busy machine" : ""));
  per_figure(state, points(which));
}
// Worker counts: a few, and the program's own (one less than the processors).
std::vector<std::int64_t> some_worker_counts() {
  std::vector<std::int64_t> counts{0, 1, 2, 4, 8};
  const int own = compute_workers();
  if (std::find(counts.begin(), counts.end(), own) == counts.end()) counts.push_back(own);
  return counts;
}
void worker_counts(benchmark::internal::Benchmark* b) {
  for (int which : {0, 1})
    for (std::int64_t w : some_worker_counts()) b->Args({which, w});
}
// The same on a quiet machine, and the overview on a busy one, alone and
// with every worker.
void plotting_cases(benchmark::internal::Benchmark* b) {
  for (int which : {0, 1})
    for (std::int64_t w : some_worker_counts()) b->Args({which, w, 0});
  b->Args({0, 0, 1});
  b->Args({0, compute_workers(), 1});
}
BENCHMARK(BM_PlotFigure)
    ->Apply(plotting_cases)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// What one pixel of the drawing costs, piece by piece: the Time column is
// per figure (195 x 195 pixels), per_pixel the seconds a pixel.
constexpr int kPixels = kFigureSize * kFigureSize;

template <typename PerPixel>
void pixel_bench(benchmark::State& state, PerPixel per_pixel) {
  auto m = plotting_machine();
  for (auto _ : state) {
    for (int py = 1; py <= kFigureSize; ++py)
      for (int px = 1; px <= kFigureSize; ++px) per_pixel(*m, px, py);
  }
  state.counters["per_pixel"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPixels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PixelMaskStatus(benchmark::State& state) {
  pixel_bench(state, [](console::Machine& m, int px, int py) {
    m.screen().print_at(24, 27, console::format_using("X=###  Y=###", {px, py}));
  });
}
void BM_PixelDigitStatus(benchmark::State& state) {
  StatusLine status;
  pixel_bench(state, [&](console::Machine& m, int px, int py) {
    m.screen().print_at(24, 27, status.text(px, py));
  });
}
void BM_PixelDigitsOnly(benchmark::State& state) {
  StatusLine status;
  pixel_bench(state, [&](console::Machine&, int px, int py) { benchmark::DoNotOptimize(status.text(px, py)); });
}
void BM_PixelPset(benchmark::State& state) {
  pixel_bench(state, [](console::Machine& m, int px, int py) { m.screen().pset(px + 2, py + 2, (px + py) & 3); });
}
void BM_PixelPoll(benchmark::State& state) {
  pixel_bench(state, [](console::Machine& m, int, int) {
    if (const auto key = m.keyboard().poll()) benchmark::DoNotOptimize(key->code);
  });
}
// The three together, as plotting does them with the counts already there.
void BM_PixelDrawing(benchmark::State& state) {
  StatusLine status;
  pixel_bench(state, [&](console::Machine& m, int px, int py) {
    m.screen().print_at(24, 27, status.text(px, py));
    m.screen().pset(px + 2, py + 2, (px + py) & 3);
    if (const auto key = m.keyboard().poll()) benchmark::DoNotOptimize(key->code);
  });
}
// A figure drawn a row at a time, as plotting does while no key waits: the
// row's pixels (their colours come with the counts), its status lines and
// the look at the keyboard.
void BM_RowDrawing(benchmark::State& state) {
  auto m = plotting_machine();
  std::vector<std::uint8_t> counts(kPixels), colours(kPixels);
  for (int i = 0; i < kPixels; ++i) counts[i] = static_cast<std::uint8_t>(1 + i % 210);
  colours_of_counts(counts.data(), kPixels, colours.data());
  StatusLine status;
  auto& screen = m->screen();
  for (auto _ : state) {
    for (int py = 1; py <= kFigureSize; ++py) {
      if (!m->keyboard().pass_quiet_polls(kFigureSize)) (void)m->keyboard().poll();
      screen.print_at(24, 27, status.text(kFigureSize, py));
      screen.pset_row(3, py + 2, colours.data() + (py - 1) * kFigureSize, kFigureSize);
      screen.print_at(24, 27, status.text(kPastEnd, py));
    }
  }
}
BENCHMARK(BM_RowDrawing)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_PixelMaskStatus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelDigitStatus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelDigitsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelPset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelPoll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
