/*
 * Prepares the disk files that the plotfrac tests start from and turns snapshot pixels into
 * numbers they can compare.
 */
#include "script_fixture.h"

#include "console/numbers.h"
#include "overview.h"

namespace plotfrac::testing {

void install_overview(const ScratchDisk& disk) {
  static const std::string picture = make_overview_picture();
  disk.write("GRAFICO", picture);
}

int pixel(const console::Snapshot& snap, int x, int y) {
  // The row count tells a graphics snapshot from a text one; x and y are the caller's to keep in
  // range.
  if (snap.pixels.size() != 200) return -1;
  return snap.pixels[y][x] - '0';
}

std::string params_file(float column, float row, double step, double origin_re, double origin_im) {
  std::string out;
  for (const std::string& line :
       {console::print_single(column), console::print_single(row), console::print_double_exact(step),
        console::print_double_exact(step), console::print_double_exact(origin_re),
        console::print_double_exact(origin_im)})
    out += line + "\r\n";
  return out;
}

}  // namespace plotfrac::testing
