#include <gtest/gtest.h>

#include "console/picture.h"
#include "console/testing.h"
#include "escape.h"
#include "overview.h"
#include "zoom.h"

namespace plotfrac {
namespace {

TEST(GraficoTest, ShippedPictureIsTheOverviewFigure) {
  const std::string shipped = console::testing::read_file(console::testing::shipped_disk() / "GRAFICO");
  const std::string rebuilt = make_overview_picture();
  ASSERT_EQ(rebuilt.size(), 7u + 16384u);
  EXPECT_TRUE(shipped == rebuilt) << "disk/GRAFICO differs from the computed overview";
  // Spot checks of the picture: the frame, a point inside the set, one outside.
  console::GraphicsBuffer buffer;
  console::decode_picture(rebuilt, buffer);
  auto pixel = [&](int x, int y) { return console::pixel_value(buffer.data(), x, y); };
  EXPECT_EQ(pixel(1, 1), 3);
  EXPECT_EQ(pixel(199, 100), 3);
  // c = 0 lies at row 2 / step = 156, column 1.25 / step = 97.5 -> pixel (97 + 2, 156 + 2).
  EXPECT_EQ(pixel(99, 158), colour_of_count(iterate_point(-2 + 156 * kOverviewStep, -1.25 + 97 * kOverviewStep)));
  EXPECT_EQ(pixel(99, 158), 0);
  EXPECT_EQ(pixel(3, 3), colour_of_count(iterate_point(-2 + kOverviewStep, -1.25 + kOverviewStep)));
  EXPECT_EQ(pixel(250, 100), 0);
}

}  // namespace
}  // namespace plotfrac
