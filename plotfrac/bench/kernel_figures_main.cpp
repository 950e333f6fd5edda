// The overview figure with the two-lane kernel and with the best kernel of
// this processor, as one line of JSON: milliseconds per figure and whether
// the two give the same counts. --counts FILE keeps the two-lane kernel's
// counts (one byte a pixel, row by row) for a comparison with another build.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "escape.h"
#include "kernel_figures.h"
#include "kernels.h"

using namespace plotfrac;

int main(int argc, char** argv) {
  const char* counts_file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--counts") == 0 && i + 1 < argc) {
      counts_file = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--counts FILE]\n", argv[0]);
      return 2;
    }
  }
  constexpr std::size_t kPixels = kFigureSize * kFigureSize;
  std::vector<std::uint8_t> vec128(kPixels), best(kPixels);
  const double vec128_ms = overview_ms(Kernel::vec128, vec128.data());
  const double best_ms = overview_ms(best_kernel(), best.data());
  if (counts_file) {
    std::FILE* f = std::fopen(counts_file, "wb");
    const bool written = f && std::fwrite(vec128.data(), 1, kPixels, f) == kPixels;
    if (!f || std::fclose(f) != 0 || !written) {
      std::fprintf(stderr, "cannot write %s\n", counts_file);
      return 1;
    }
  }
  std::printf(
      "{\"figure\": \"overview\", \"vector128\": {\"kernel\": \"%s\", \"ms\": %.4f}, "
      "\"best\": {\"kernel\": \"%s\", \"ms\": %.4f}, \"same_counts\": %s}\n",
      std::string(kernel_name(Kernel::vec128)).c_str(), vec128_ms, std::string(kernel_name(best_kernel())).c_str(),
      best_ms, vec128 == best ? "true" : "false");
  return 0;
}
