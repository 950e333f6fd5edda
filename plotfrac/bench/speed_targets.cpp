// The benchmarks' main: every run as usual, then the figures the speed
// targets speak of, side by side from the same run: the best kernel, a
// figure through plot_figure on one core, and with the worker threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "figure_computer.h"
#include "kernels.h"

namespace {

// Passes every report on to the reporter the flags choose, and keeps the
// best time of each benchmark for the summary.
class SpeedTargets : public benchmark::BenchmarkReporter {
 public:
  SpeedTargets(benchmark::BenchmarkReporter* shown, bool summary) : shown_(shown), summary_(summary) {}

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
        auto [it, fresh] = best_ms_.emplace(key, ms);
        if (!fresh) it->second = std::min(it->second, ms);  // repetitions: the least disturbed
      } else if (run.aggregate_name == "median") {
        median_ms_[key] = ms;  // all there is with --benchmark_report_aggregates_only
      }
    }
  }

  void Finalize() override {
    shown_->Finalize();
    if (!summary_) return;
    const int workers = plotfrac::compute_workers();
    const auto kernel = std::string(plotfrac::kernel_name(plotfrac::best_kernel()));
    std::printf("\nSpeed targets (ms per figure; the best repetition, else the median):\n");
    std::printf("  %-34s %10s %10s\n", "", "overview", "deep");
    row("best kernel, one core (" + kernel + ")", "BM_BestKernel/0", "BM_BestKernel/1");
    row("plot_figure, one core", "BM_PlotFigure/0/0", "BM_PlotFigure/1/0");
    row("plot_figure, " + std::to_string(workers) + " workers", "BM_PlotFigure/0/" + std::to_string(workers),
        "BM_PlotFigure/1/" + std::to_string(workers));
    for (int which : {0, 1}) {
      const std::string w = std::to_string(which);
      const double k = find("BM_BestKernel/" + w), one = find("BM_PlotFigure/" + w + "/0"),
                   many = find("BM_PlotFigure/" + w + "/" + std::to_string(workers));
      if (k > 0 && one > 0)
        std::printf("  %s: one core %.2fx the kernel (target at most 1.5x)", which == 0 ? "overview" : "deep",
                    one / k);
      if (one > 0 && many > 0) std::printf(", all cores %.2fx faster than one core (target at least 3x)", one / many);
      if (k > 0 && one > 0) std::printf("\n");
    }
  }

 private:
  double find(const std::string& key) const {
    if (const auto it = best_ms_.find(key); it != best_ms_.end()) return it->second;
    if (const auto it = median_ms_.find(key); it != median_ms_.end()) return it->second;
    return -1;
  }
  void row(const std::string& what, const std::string& overview, const std::string& deep) const {
    const double a = find(overview), b = find(deep);
    if (a < 0 && b < 0) return;
    auto cell = [](double ms) { return ms < 0 ? std::string("-") : std::to_string(ms).substr(0, 6); };
    std::printf("  %-34s %10s %10s\n", what.c_str(), cell(a).c_str(), cell(b).c_str());
  }
  benchmark::BenchmarkReporter* shown_;
  bool summary_;
  std::map<std::string, double> best_ms_;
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

}  // namespace

int main(int argc, char** argv) {
  const bool summary = console_format(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::unique_ptr<benchmark::BenchmarkReporter> shown(benchmark::CreateDefaultDisplayReporter());
  SpeedTargets reporter(shown.get(), summary);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
