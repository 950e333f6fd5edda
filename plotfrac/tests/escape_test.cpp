#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "escape.h"

namespace plotfrac {
namespace {

struct PointCase {
  double re, im;
  int count;
};

TEST(EscapeTest, CountsOfKnownPoints) {
  const PointCase cases[] = {
      {0, 0, 210}, {1, 0, 3}, {-2, 0, 2}, {0.3, 0, 13}, {0, 1, 210}, {0, -1, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(iterate_point(c.re, c.im), c.count) << c.re << " " << c.im;
}

TEST(EscapeTest, ColourBands) {
  const std::pair<int, int> cases[] = {{1, 1},   {5, 1},   {6, 2},   {10, 2},  {11, 3},  {15, 3},
                                       {16, 1},  {20, 1},  {21, 2},  {196, 1}, {200, 1}, {201, 0},
                                       {210, 0}, {13, 3},  {3, 1},   {2, 1}};
  for (auto [count, colour] : cases) EXPECT_EQ(colour_of_count(count), colour) << count;
}

// Every count, in rows of every length the vector code and its tail meet.
TEST(EscapeTest, RowsOfCountsGiveEachCountsColour) {
  std::vector<std::uint8_t> counts(256);
  for (int c = 0; c < 256; ++c) counts[c] = static_cast<std::uint8_t>((c * 37) % 256);
  for (int n : {0, 1, 7, 8, 9, 195, 256}) {
    std::vector<std::uint8_t> colours(n + 1, 99);
    colours_of_counts(counts.data(), n, colours.data());
    for (int i = 0; i < n; ++i) ASSERT_EQ(colours[i], colour_of_count(counts[i])) << "count " << int(counts[i]);
    EXPECT_EQ(colours[n], 99) << "wrote past the end";
  }
}

// A point whose z grows without bound while the escape quantity stays
// below 2: the iteration overflows and the point is coloured 0.
TEST(EscapeTest, OverflowingPointCountsAsInside) {
  const double re = 0.32, im = -0.02;
  // Without the range test the loop would stop early on a NaN.
  double zr = 0, zi = 0;
  int n = 1;
  bool overflowed = false;
  for (; n < 210; ++n) {
    const double t1 = zr * zr - zi * zi, t2 = zr * zi * 2, t3 = t1 + t2;
    zr = t1 + re;
    zi = t2 + im;
    if (!std::isfinite(t3)) {
      overflowed = true;
      break;
    }
    if (!(t3 < 2)) break;
  }
  ASSERT_TRUE(overflowed) << "the point escapes normally at " << n;
  EXPECT_LT(n, 210);
  EXPECT_EQ(iterate_point(re, im), 210);
  EXPECT_EQ(colour_of_count(iterate_point(re, im)), 0);
}

}  // namespace
}  // namespace plotfrac
