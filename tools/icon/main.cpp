// Draws the disk's icon with the machine's own font and colours: "TR" over
// "5", white and yellow on the blue of the menu, two text cells square.
// Every size is a whole multiple of those 16 x 16 pixels.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "console/snapshot.h"
#include "output_file.h"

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

// The pixels as a C++ header the window embeds for its icon: 0xAARRGGBB
// words, row by row.
std::string pixels_header(const std::vector<unsigned char>& rgb, int size) {
  std::string out = "// Drawn by tr5_icon at build time: the window's icon, the desktop icon's picture.\n";
  out += "#pragma once\n#include <cstdint>\n\n";
  out += "inline constexpr int kWindowIconSize = " + std::to_string(size) + ";\n";
  out += "inline constexpr std::uint32_t kWindowIconPixels[] = {";
  char word[16];
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    std::snprintf(word, sizeof word, "0xff%02x%02x%02x,", rgb[i], rgb[i + 1], rgb[i + 2]);
    out += (i / 3) % 8 == 0 ? "\n    " : " ";
    out += word;
  }
  out += "\n};\n";
  return out;
}

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < kLogical || size % kLogical != 0) {
    std::fprintf(stderr, "use: tr5_icon SIZE FILE.png|FILE.h (SIZE a multiple of %d)\n", kLogical);
    return 2;
  }
  const std::string file = argv[2];
  if (ends_with(file, ".h")) {
    char* args[] = {argv[0], argv[2]};
    return tools::write_output(2, args, "tr5_icon", "SIZE FILE.h", [&] { return pixels_header(draw(size), size); });
  }
  try {
    console::write_png(file, draw(size), size, size);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tr5_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
