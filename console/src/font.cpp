// The 8 x 8 glyphs, parsed once from our readable font file (embedded).
#include <array>
#include <sstream>
#include <string>

#include "console/snapshot.h"

namespace console {

extern const char* const kFontText;  // generated from data/font8x8.txt

namespace {

// A line such as "0x41" opens glyph 65 and the next eight lines are its rows. Lines between glyphs
// are skipped, and codes absent from the text stay blank.
std::array<std::array<unsigned char, 8>, 256> parse_font() {
  std::array<std::array<unsigned char, 8>, 256> font{};
  std::istringstream in(kFontText);
  std::string line;
  bool started = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("0x", 0) != 0) {
      if (!started || line.empty()) continue;
      continue;
    }
    started = true;
    const int code = std::stoi(line.substr(2, 2), nullptr, 16);
    for (int r = 0; r < 8 && std::getline(in, line); ++r) {
      unsigned char bits = 0;
      // The leftmost column is the highest bit: "##" gives 0x80 | 0x40 = 0xC0. A short row leaves
      // the rest clear.
      for (int c = 0; c < 8 && c < static_cast<int>(line.size()); ++c)
        if (line[c] == '#') bits = static_cast<unsigned char>(bits | (0x80 >> c));
      font[code & 0xFF][r] = bits;
    }
  }
  return font;
}

}  // namespace

const std::array<unsigned char, 8>& glyph(unsigned char code) {
  // Parsed at the first call; initialization of a local static is thread-safe.
  static const auto font = parse_font();
  return font[code];
}

}  // namespace console
