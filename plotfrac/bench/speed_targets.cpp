// The benchmarks' main: every run as usual, then the figures the speed
// targets speak of, side by side from the same run, each beside its target
// and marked met or MISSED: the best kernel (and the AVX2 one) against the
// reference suite's best AVX2 kernel, a figure through plot_figure on one
// core against the kernel, and with the worker threads against one core (also
// on a machine kept busy on every core) and against the reference suite's
// thread pool.
//
// Own flags (the rest are Google Benchmark's):
//   --kernel=avx2|sse2|scalar  the widest kernel figures use (default: the processor's)
//   --reference_kernel_ms=MS   the reference suite's best AVX2 kernel, same machine and period
//   --reference_pool_ms=MS     the reference suite's all-core thread pool, likewise
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figure_computer.h"
#include "kernels.h"

namespace {

using plotfrac::Kernel;

struct Options {
  std::optional<Kernel> widest;
  double reference_kernel_ms = -1;
  double reference_pool_ms = -1;
};

// Passes every report on to the reporter the flags choose, and keeps each
// benchmark's time for the summary: the median of its repetitions when
// there are several, else its one run.
class SpeedTargets : public benchmark::BenchmarkReporter {
 public:
  SpeedTargets(benchmark::BenchmarkReporter* shown, bool summary, Options options)
      : shown_(shown), summary_(summary), options_(options) {}

  bool ReportContext(const Context& context) override {
    shown_->SetOutputStream(&GetOutputStream());
    shown_->SetErrorStream(&GetErrorStream());
    return shown_->ReportContext(context);
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    shown_->ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
      const std::string key = run.run_name.function_name + "/" + run.run_name.args;
      if (run.run_type == Run::RT_Iteration) {
        single_ms_[key] = ms;
      } else if (run.aggregate_name == "median") {
        median_ms_[key] = ms;
      }
    }
  }

  void Finalize() override {
    shown_->Finalize();
    if (!summary_) return;
    const int workers = plotfrac::compute_workers();
    const std::string all_cores = "BM_PlotFigure/0/" + std::to_string(workers) + "/0";
    const std::string best = std::string(plotfrac::kernel_name(plotfrac::best_kernel()));
    std::printf("\nSpeed targets, overview figure (ms per figure; the median of the repetitions):\n");
    const double kernel = find("BM_BestKernel/0");
    const double avx2 = find("BM_Kernel/0/" + std::to_string(static_cast<int>(Kernel::avx2)));
    const double one = find("BM_PlotFigure/0/0/0");
    const double many = find(all_cores);
    against_reference("best kernel, one core (" + best + ")", kernel, options_.reference_kernel_ms, 1.1,
                      "the reference's best AVX2 kernel", "--reference_kernel_ms");
    if (best != "avx2")
      against_reference("AVX2 kernel, one core", avx2, options_.reference_kernel_ms, 1.1,
                        "the reference's best AVX2 kernel", "--reference_kernel_ms");
    if (one > 0 && kernel > 0) line("plot_figure, one core", one, one / kernel <= 1.5, "at most 1.5x the kernel", one / kernel);
    against_reference("plot_figure, " + std::to_string(workers) + " workers", many, options_.reference_pool_ms, 1.5,
                      "the reference's thread pool", "--reference_pool_ms");
    if (one > 0 && many > 0)
      line("  the same against one core", many, one / many >= 3, "at least 3x faster than one core", one / many);
    // A busy machine: the workers may get little, but never make the figure slower.
    const double busy_one = find("BM_PlotFigure/0/0/1");
    const double busy_many = find("BM_PlotFigure/0/" + std::to_string(workers) + "/1");
    if (busy_one > 0 && busy_many > 0)
      line("plot_figure, all workers, busy machine", busy_many, busy_many <= busy_one,
           "at most 1x one core on the busy machine (" + std::to_string(busy_one).substr(0, 6) + ")",
           busy_many / busy_one);
    std::printf(
        "Measure the reference suite and this bench in the same period, repetitions shuffled "
        "(--benchmark_repetitions=N --benchmark_enable_random_interleaving=true), and give its medians "
        "with --reference_kernel_ms and --reference_pool_ms.\n");
  }

 private:
  double find(const std::string& key) const {
    if (const auto it = median_ms_.find(key); it != median_ms_.end()) return it->second;
    if (const auto it = single_ms_.find(key); it != single_ms_.end()) return it->second;
    return -1;
  }
  static void line(const std::string& what, double ms, bool met, const std::string& target, double ratio) {
    std::printf("  %-40s %9.4f  %5.2fx, target %s: %s\n", what.c_str(), ms, ratio, target.c_str(),
                met ? "met" : "MISSED");
  }
  static void against_reference(const std::string& what, double ms, double reference, double most,
                                const std::string& whose, const char* flag) {
    if (ms < 0) return;
    char target[160];
    std::snprintf(target, sizeof target, "at most %.1fx %s", most, whose.c_str());
    if (reference <= 0) {
      std::printf("  %-40s %9.4f  target %s: not measured (%s)\n", what.c_str(), ms, target, flag);
      return;
    }
    std::snprintf(target, sizeof target, "at most %.1fx %s (%.4f)", most, whose.c_str(), reference);
    line(what, ms, ms / reference <= most, target, ms / reference);
  }
  benchmark::BenchmarkReporter* shown_;
  bool summary_;
  Options options_;
  std::map<std::string, double> single_ms_;
  std::map<std::string, double> median_ms_;
};

// The summary is text: not with another output format.
bool console_format(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_format=", 0) == 0 && arg != "--benchmark_format=console") return false;
  }
  return true;
}

std::optional<Kernel> kernel_named(std::string_view name) {
  for (Kernel k : {Kernel::scalar, Kernel::vec128, Kernel::avx2, Kernel::avx512})
    if (plotfrac::kernel_name(k) == name) return k;
  return std::nullopt;
}

// Takes this bench's own flags out of argv; false on a bad one.
bool take_options(int& argc, char** argv, Options& options) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view flag) -> std::optional<std::string_view> {
      if (arg.substr(0, flag.size()) != flag) return std::nullopt;
      return arg.substr(flag.size());
    };
    auto number = [](std::string_view text) {
      char* end = nullptr;
      const std::string s(text);
      const double v = std::strtod(s.c_str(), &end);
      return end != s.c_str() && *end == '\0' && v > 0 ? v : -1.0;
    };
    if (const auto name = value("--kernel=")) {
      options.widest = kernel_named(*name);
      if (!options.widest || !plotfrac::kernel_supported(*options.widest)) {
        std::fprintf(stderr, "no such kernel here: %.*s\n", static_cast<int>(name->size()), name->data());
        return false;
      }
    } else if (const auto ms = value("--reference_kernel_ms=")) {
      if ((options.reference_kernel_ms = number(*ms)) < 0) return false;
    } else if (const auto ms2 = value("--reference_pool_ms=")) {
      if ((options.reference_pool_ms = number(*ms2)) < 0) return false;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!take_options(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--kernel=avx2|sse2|scalar] [--reference_kernel_ms=MS] [--reference_pool_ms=MS] "
                 "[benchmark flags]\n",
                 argv[0]);
    return 2;
  }
  if (options.widest) plotfrac::set_widest_kernel(*options.widest);
  const bool summary = console_format(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::unique_ptr<benchmark::BenchmarkReporter> shown(benchmark::CreateDefaultDisplayReporter());
  SpeedTargets reporter(shown.get(), summary, options);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
