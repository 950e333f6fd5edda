// A parameter file (.DAT) reads as six numbers whatever it holds; the plane
// of a figure read is written back exactly, so a continued figure goes on
// with the very steps and origins it was started with.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "figure_files.h"
#include "fuzz_support.h"

namespace {
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a == 0 && b == 0); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& disk = tr5_fuzz::scratch_disk();
  disk.reset({{"FIG.DAT", tr5_fuzz::bytes_of(data, size)}});
  console::Machine& m = tr5_fuzz::scratch_machine("plotfrac");
  plotfrac::FigureParams f;
  try {
    f = plotfrac::read_figure_params(m, "FIG.DAT");
  } catch (const console::Failure&) {
    return 0;
  }
  plotfrac::write_figure_params(m, "FIG.DAT", f);
  const plotfrac::FigureParams again = plotfrac::read_figure_params(m, "FIG.DAT");
  if (!same(again.step_re, f.step_re) || !same(again.step_im, f.step_im) || !same(again.origin_re, f.origin_re) ||
      !same(again.origin_im, f.origin_im))
    __builtin_trap();
  return 0;
}
