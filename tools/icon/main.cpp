// Draws the disk's icon with the machine's own font and colours: "TR" over
// "5", white and yellow on the blue of the menu, two text cells square.
// Every size is a whole multiple of those 16 x 16 pixels.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "console/snapshot.h"

namespace {

constexpr int kLogical = 16;
constexpr int kBackground = 1;

struct Letter {
  unsigned char code;
  int colour;
  int x, y;  // its top left pixel
};

constexpr Letter kLetters[] = {{'T', 15, 0, 0}, {'R', 15, 8, 0}, {'5', 14, 4, 8}};

int colour_at(int x, int y) {
  for (const Letter& l : kLetters) {
    const int gx = x - l.x, gy = y - l.y;
    if (gx < 0 || gx >= 8 || gy < 0 || gy >= 8) continue;
    if ((console::glyph(l.code)[gy] >> (7 - gx)) & 1) return l.colour;
  }
  return kBackground;
}

std::vector<unsigned char> draw(int size) {
  const int scale = size / kLogical;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const console::Rgb c = console::cga_colour(colour_at(x / scale, y / scale));
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * size + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < kLogical || size % kLogical != 0) {
    std::fprintf(stderr, "use: tr5_icon SIZE FILE.png (SIZE a multiple of %d)\n", kLogical);
    return 2;
  }
  try {
    console::write_png(argv[2], draw(size), size, size);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tr5_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
