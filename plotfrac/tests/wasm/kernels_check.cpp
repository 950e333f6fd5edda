// The kernels as WebAssembly runs them: every count of the checked figures
// equals the plain loop's, with the kernel the page uses and with each
// number of chains. Prints what differs; the exit status says whether any.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel_windows.h"
#include "kernels.h"

using namespace plotfrac;

namespace {

int check(const char* window, const char* what, const std::vector<int>& want, const std::vector<std::uint8_t>& got) {
  const int bad = mismatches(want, got.data());
  std::printf("%-8s %-12s %s\n", window, what, bad == 0 ? "same counts as the plain loop" : "DIFFERENT");
  if (bad) std::printf("  %d of %zu counts differ\n", bad, want.size());
  return bad;
}

}  // namespace

int main() {
  int bad = 0;
  for (const Window& w : kWindows) {
    const std::vector<int> want = reference_counts(w.grid, 1);
    std::vector<double> re, im;
    points_of(w.grid, re, im);
    const int n = static_cast<int>(re.size());
    std::vector<std::uint8_t> got(n);
    compute_counts(best_kernel(), re.data(), im.data(), n, got.data());
    bad += check(w.name, kernel_name(best_kernel()).data(), want, got);
    for (int chains = 1; chains <= 4; ++chains) {
      std::fill(got.begin(), got.end(), 0);
      compute_counts_vec128(chains, re.data(), im.data(), n, got.data());
      const std::string what = std::string(kernel_name(Kernel::vec128)) + " x" + std::to_string(chains);
      bad += check(w.name, what.c_str(), want, got);
    }
  }
  // Fewer points than lanes, and counts that are not a multiple of them.
  for (int n : {0, 1, 3, 5}) {
    const ShortRun run = short_run(n);
    std::vector<std::uint8_t> got(n + 1, 99);
    compute_counts(Kernel::vec128, run.re.data(), run.im.data(), n, got.data());
    const bool past_end = got[n] != 99;
    got.pop_back();
    bad += check(("short " + std::to_string(n)).c_str(), kernel_name(Kernel::vec128).data(), run.want, got) + past_end;
    if (past_end) std::printf("  wrote past the end\n");
  }
  return bad == 0 ? 0 : 1;
}
