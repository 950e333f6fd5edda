/*
 * Turns captured terminal text into rows of cells that a test can compare. parse_capture walks the
 * bytes once with a pen that holds the current colours and attributes: apply_sgr changes the pen
 * at each SGR sequence, and each character is stored with a copy of it. The pen carries over line
 * ends, so a colour set in one row still holds in the next. The colour -1, -1, -1 marks the
 * terminal's default and equals no palette entry.
 */
#pragma once
// Reading back what tmux shows: capture-pane -e output as cells with their
// colours and attributes.
#include <cctype>
#include <string>
#include <vector>

namespace display_tests {

struct SeenRgb {
  int r = -1, g = -1, b = -1;
  bool operator==(const SeenRgb&) const = default;
};

// The xterm palette that 256-colour terminals use.
inline SeenRgb xterm_rgb(int n) {
  static const int levels[6] = {0, 95, 135, 175, 215, 255};
  if (n >= 232) {
    const int v = 8 + 10 * (n - 232);
    return {v, v, v};
  }
  if (n >= 16) {
    n -= 16;
    // The rest is 36r + 6g + b, each digit picking a level: 208 leaves 192, so the digits 5, 2, 0
    // give 255, 135, 0.
    return {levels[n / 36], levels[(n / 6) % 6], levels[n % 6]};
  }
  static const SeenRgb basic[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                    {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                    {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  return basic[n];
}

struct Seen {
  std::string ch;
  // These are palette entries 7 and 0; the parser starts from -1 instead, so default colours
  // differ from an explicit 37 or 40.
  SeenRgb fg{229, 229, 229}, bg{0, 0, 0};
  bool blink = false, bold = false, reverse = false, underline = false;
  // How the cell looks, its character aside.
  bool looks_like(const Seen& o) const {
    // Blink and bold are not compared, so cells that differ only in those match.
    return fg == o.fg && bg == o.bg && reverse == o.reverse && underline == o.underline;
  }
};

// The SGR codes that set or clear one attribute.
struct SgrSwitch {
  int code;
  bool Seen::*attribute;
  bool on;
};
inline constexpr SgrSwitch kSgrSwitches[] = {
    {1, &Seen::bold, true},  {22, &Seen::bold, false},  {4, &Seen::underline, true}, {24, &Seen::underline, false},
    {5, &Seen::blink, true}, {25, &Seen::blink, false}, {7, &Seen::reverse, true},   {27, &Seen::reverse, false},
};

// The SGR codes that take one of eight colours: the first code, the colour
// it sets, and the palette's number of its first colour.
struct SgrColours {
  int first;
  SeenRgb Seen::*colour;
  int palette;
};
inline constexpr SgrColours kSgrColours[] = {
    {30, &Seen::fg, 0}, {40, &Seen::bg, 0}, {90, &Seen::fg, 8}, {100, &Seen::bg, 8}};

inline void apply_sgr(const std::vector<int>& args, Seen& pen) {
  for (std::size_t a = 0; a < args.size(); ++a) {
    const int v = args[a];
    if (v == 0) {
      pen = Seen{};
      // Seen{} holds real colours, so a reset has to put the default marker back.
      pen.fg = pen.bg = {-1, -1, -1};
    } else if ((v == 38 || v == 48) && a + 2 < args.size() && args[a + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = xterm_rgb(args[a + 2]);
      // Steps over the arguments just used; otherwise the 1 in 38;5;1 would also turn on bold.
      a += 2;
    } else if ((v == 38 || v == 48) && a + 4 < args.size() && args[a + 1] == 2) {
      (v == 38 ? pen.fg : pen.bg) = SeenRgb{args[a + 2], args[a + 3], args[a + 4]};
      a += 4;
    } else if (v == 39) {
      pen.fg = {-1, -1, -1};
    } else if (v == 49) {
      pen.bg = {-1, -1, -1};
    }
    for (const SgrSwitch& s : kSgrSwitches)
      if (v == s.code) pen.*s.attribute = s.on;
    // Code 94 falls in the range from 90, so it takes palette entry 94 - 90 + 8 = 12.
    for (const SgrColours& c : kSgrColours)
      if (v >= c.first && v < c.first + 8) pen.*c.colour = xterm_rgb(v - c.first + c.palette);
  }
}

// Parses capture-pane -e output: characters with SGR changes, row by row.
inline std::vector<std::vector<Seen>> parse_capture(const std::string& text) {
  std::vector<std::vector<Seen>> rows(1);
  Seen pen;
  pen.fg = {-1, -1, -1};  // default colours
  pen.bg = {-1, -1, -1};
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < text.size() && !std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
      if (j < text.size() && text[j] == 'm') {
        std::vector<int> args;
        std::string num;
        for (std::size_t k = i + 2; k <= j; ++k) {
          if (text[k] == ';' || text[k] == 'm') {
            // The closing m ends the last number too, and an empty number counts as 0, so a bare
            // ESC[m resets the pen.
            args.push_back(num.empty() ? 0 : std::stoi(num));
            num.clear();
          } else {
            num += text[k];
          }
        }
        apply_sgr(args, pen);
      }
      i = j + 1;
      continue;
    }
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    // The lead byte gives the UTF-8 length: 0xE2 >> 4 is 14, so three bytes make one cell.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    Seen cell = pen;
    cell.ch = text.substr(i, static_cast<std::size_t>(len));
    rows.back().push_back(cell);
    i += static_cast<std::size_t>(len);
  }
  return rows;
}

}  // namespace display_tests
