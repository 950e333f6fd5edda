#include "escape.h"

#include <cmath>

namespace plotfrac {

// Built with -ffp-contract=off: the kernels must give these counts bit for bit.
int iterate_point(double c_re, double c_im) {
  double zr = 0;
  double zi = 0;
  int n = 1;
  for (;;) {
    const double t1 = zr * zr - zi * zi;
    const double t2 = zr * zi * 2;
    const double t3 = t1 + t2;
    zr = t1 + c_re;
    zi = t2 + c_im;
    // Tested on the values, not on the FPU's flags: the host may trap or not.
    if (!std::isfinite(t1) || !std::isfinite(t2) || !std::isfinite(t3) || !std::isfinite(zr) ||
        !std::isfinite(zi)) {
      return kMaxCount;
    }
    if (n < kMaxCount && t3 < 2) {
      ++n;
    } else {
      return n;
    }
  }
}

int colour_of_count(int escape_count) {
  if (escape_count > 200) return 0;
  const int band = escape_count / 5 + (escape_count % 5 != 0 ? 1 : 0);
  const int colour = band % 3;
  return colour == 0 ? 3 : colour;
}

}  // namespace plotfrac
