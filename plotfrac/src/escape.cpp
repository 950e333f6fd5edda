#include "escape.h"

#include <cmath>
#include <cstring>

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

namespace {

using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U8x8 = std::uint8_t __attribute__((vector_size(8)));

// colour_of_count in arithmetic the vector units do: for counts up to 255,
// ceil(c / 5) is (c + 4) * 205 >> 10, and b % 3 is b - 3 * (b * 171 >> 9).
U16x8 colours_of(U16x8 count) {
  const U16x8 band = (count + 4) * 205 >> 10;
  const U16x8 cycle = band - 3 * (band * 171 >> 9);
  const U16x8 colour = cycle | ((U16x8)(cycle == 0) & 3);
  return colour & (U16x8)(count <= 200);
}

}  // namespace

void colours_of_counts(const std::uint8_t* counts, int n, std::uint8_t* colours) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    U8x8 bytes;
    std::memcpy(&bytes, counts + i, 8);
    const U8x8 out = __builtin_convertvector(colours_of(__builtin_convertvector(bytes, U16x8)), U8x8);
    std::memcpy(colours + i, &out, 8);
  }
  for (; i < n; ++i) colours[i] = static_cast<std::uint8_t>(colour_of_count(counts[i]));
}

}  // namespace plotfrac
