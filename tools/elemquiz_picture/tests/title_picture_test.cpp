/*
 * Checks the title picture in two ways: the shipped file must equal, byte for byte, what the
 * generator draws now, and a fresh drawing must have the expected layout and menu boxes. The tests
 * share no state; each draws its own picture.
 */
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "console/picture.h"
#include "title_picture.h"

namespace {

// A file that cannot be opened gives an empty string, which the caller has to check.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int pixel(const console::GraphicsBuffer& b, int x, int y) {
  return (b[static_cast<std::size_t>(console::pixel_offset(x, y))] >> console::pixel_shift(x)) & 3;
}

TEST(TitlePicture, ShippedFileIsWhatTheToolDraws) {
  const std::string shipped = read_file(ELEMQUIZ_SHIPPED_PICTURE);
  ASSERT_FALSE(shipped.empty()) << "missing " << ELEMQUIZ_SHIPPED_PICTURE;
  EXPECT_TRUE(shipped == elemquiz_picture::title_picture_file())
      << "disk/elemquiz.img is stale: rebuild it with the elemquiz_img target";
}

TEST(TitlePicture, IsAWholeScreenInThePictureLayout) {
  const std::string file = elemquiz_picture::title_picture_file();
  ASSERT_EQ(file.size(), 7u + 16384u);
  EXPECT_EQ(static_cast<unsigned char>(file[0]), 0xFD);
  EXPECT_EQ(static_cast<unsigned char>(file[5]), 0x00);
  // Read low byte first, bytes 5 and 6 give 0x4000 = 16384, the length of what follows the 7-byte
  // header.
  EXPECT_EQ(static_cast<unsigned char>(file[6]), 0x40);
}

// The key letters sit in magenta boxes where the menu offers them.
TEST(TitlePicture, MarksTheFourKeyLetters) {
  console::GraphicsBuffer b{};
  console::decode_picture(elemquiz_picture::title_picture_file(), b);
  for (auto [x, y] : {std::pair{72, 160}, {176, 160}, {72, 176}, {176, 176}}) {
    EXPECT_EQ(pixel(b, x - 1, y - 1), 2) << x << "," << y;
    EXPECT_EQ(pixel(b, x + 7, y + 7), 2) << x << "," << y;
    // The box ends at x + 7, so this pixel, one to the right, must still be background.
    EXPECT_EQ(pixel(b, x + 8, y + 7), 0) << x << "," << y << ": the word's next cell is its own";
  }
}

}  // namespace
