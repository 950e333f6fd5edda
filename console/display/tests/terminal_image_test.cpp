// The graphics screen as a sixel or kitty image, on bytes: the sequences
// written are read back here as the terminal reads them, and the picture
// they leave is the screen's, in its own colours, after every change.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "console/machine.h"
#include "console/picture.h"
#include "console/snapshot.h"
#include "scenes.h"
#include "terminal/terminal_image.h"

namespace {

using namespace console;
using namespace console::terminal;

std::vector<std::uint8_t> base64(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int have = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (v < 0) continue;  // padding
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    if ((have += 6) >= 8) out.push_back(static_cast<std::uint8_t>(bits >> (have -= 8)));
  }
  return out;
}

// One graphics command: its keys (a=T, f=32, ...) and its payload.
struct KittyCommand {
  std::map<std::string, std::string> keys;
  std::string payload;
};

// The graphics commands of `bytes` (ESC _ G keys ; payload ESC \), and
// whatever else they hold besides, in `other`.
std::vector<KittyCommand> kitty_commands(const std::string& bytes, std::string& other) {
  std::vector<KittyCommand> out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t start = bytes.find("\033_G", i);
    other += bytes.substr(i, start == std::string::npos ? std::string::npos : start - i);
    if (start == std::string::npos) break;
    const std::size_t end = bytes.find("\033\\", start);
    if (end == std::string::npos) {
      other += bytes.substr(start);
      break;
    }
    const std::string body = bytes.substr(start + 3, end - start - 3);
    const std::size_t semi = body.find(';');
    KittyCommand c;
    const std::string keys = body.substr(0, semi);
    for (std::size_t k = 0; k < keys.size();) {
      std::size_t comma = keys.find(',', k);
      if (comma == std::string::npos) comma = keys.size();
      const std::string pair = keys.substr(k, comma - k);
      const std::size_t eq = pair.find('=');
      c.keys[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
      k = comma + 1;
    }
    if (semi != std::string::npos) c.payload = body.substr(semi + 1);
    out.push_back(c);
    i = end + 2;
  }
  return out;
}

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& packed, std::size_t size) {
  std::vector<std::uint8_t> out(size);
  uLongf got = static_cast<uLongf>(size);
  if (uncompress(out.data(), &got, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || got != size) return {};
  return out;
}

// A kitty terminal's image of that id: its pixels, as RGB.
struct KittyImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

// Plays the commands on `image` as kitty does: a=T replaces the image, a=f
// writes a rectangle into it. Returns what is wrong, or nothing.
std::string play(const std::vector<KittyCommand>& commands, KittyImage& image) {
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const KittyCommand& c = commands[i];
    std::string payload = c.payload;
    std::size_t j = i;
    while (commands[j].keys.count("m") && commands[j].keys.at("m") == "1" && j + 1 < commands.size())
      payload += commands[++j].payload;
    i = j;
    const std::string action = c.keys.count("a") ? c.keys.at("a") : "";
    if (c.keys.count("i") == 0 || c.keys.at("i") != std::to_string(ImageWriter::kImageId)) return "no image id";
    if (c.keys.at("q") != "2") return "an answer is asked for";
    if (c.keys.at("f") != "24") return "not RGB";
    // Compressed where that is shorter.
    const bool packed = c.keys.count("o") && c.keys.at("o") == "z";
    const int w = std::stoi(c.keys.at("s")), h = std::stoi(c.keys.at("v"));
    const std::size_t size = static_cast<std::size_t>(w) * h * 3;
    const auto rgb = packed ? inflated(base64(payload), size) : base64(payload);
    if (rgb.size() != size) return "the data is not " + std::to_string(w) + " x " + std::to_string(h);
    if (action == "T") {
      image = {w, h, rgb};
    } else if (action == "f") {
      if (c.keys.at("r") != "1") return "not the image's own frame";
      const int x0 = std::stoi(c.keys.at("x")), y0 = std::stoi(c.keys.at("y"));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (int k = 0; k < 3; ++k)
            image.rgb[(static_cast<std::size_t>(y0 + y) * image.width + x0 + x) * 3 + k] =
                rgb[(static_cast<std::size_t>(y) * w + x) * 3 + k];
    } else {
      return "action " + action;
    }
  }
  return {};
}

// The pixels of `image` that are not the screen's, and the first of them.
int wrong_pixels(const MachineState& s, const std::uint8_t* rgb, int width, int height, std::string& first,
                 int tolerance = 0) {
  const auto colours = pixel_colours(s);
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      const Rgb want = cga_colour(colours[static_cast<std::size_t>(
          pixel_value(s.graphics, x * kGraphicsWidth / width, y * kGraphicsHeight / height))]);
      if (std::abs(p[0] - want.r) > tolerance || std::abs(p[1] - want.g) > tolerance ||
          std::abs(p[2] - want.b) > tolerance)
        if (++wrong == 1) first = std::to_string(x) + "," + std::to_string(y);
    }
  return wrong;
}

// A figure's end as plotfrac leaves it: mostly one colour, a few pixels of
// another (which a palette sampled from the picture would lose).
void draw_rare_colours(Machine& m) {
  Screen& s = m.screen();
  s.set_mode(VideoMode::graphics);
  s.graphics_color(0, 1);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) s.pset(x, y, (x + y) % 97 == 0 ? 3 : 1);
  for (int i = 0; i < 19; ++i) s.pset(100 + 7 * i, 90 + i % 5, 2);
}

TEST(TerminalImage, KittyImageIsTheScreenAtItsOwnResolutionThenItsChanges) {
  Settings settings;
  Machine m(settings, "t");
  draw_rare_colours(m);
  const TerminalGraphics kitty{ImageProtocol::kitty, 10, 20};
  const CellRect cells = image_cells(kitty, 100, 30);
  ASSERT_GT(cells.rows, 0);
  ImageWriter writer(kitty);
  std::string other;
  const std::string first_bytes = writer.update(m.state(), cells);
  const std::vector<KittyCommand> commands = kitty_commands(first_bytes, other);
  // The cursor taken to the cells and back; no text that would show.
  EXPECT_EQ(other, "\0337\033[" + std::to_string(cells.row + 1) + ";" + std::to_string(cells.col + 1) + "H\0338");
  ASSERT_GE(commands.size(), 1u);
  // One image, shown over the cells with the cursor staying, never a delete first.
  EXPECT_EQ(commands[0].keys.at("a"), "T");
  EXPECT_EQ(commands[0].keys.at("C"), "1");
  EXPECT_EQ(commands[0].keys.at("c"), std::to_string(cells.cols));
  EXPECT_EQ(commands[0].keys.at("r"), std::to_string(cells.rows));
  KittyImage image;
  ASSERT_EQ(play(commands, image), "");
  ASSERT_EQ(image.width, kGraphicsWidth);
  ASSERT_EQ(image.height, kGraphicsHeight);
  std::string where;
  EXPECT_EQ(wrong_pixels(m.state(), image.rgb.data(), image.width, image.height, where), 0) << where;
  EXPECT_LT(first_bytes.size(), 20000u) << "compressed";
  EXPECT_EQ(commands[0].keys.at("o"), "z");

  // A cursor's move: two small marks, one rectangle written into the image.
  m.screen().pset(150, 60, 3);
  m.screen().pset(153, 62, 0);
  const std::vector<KittyCommand> move = kitty_commands(writer.update(m.state(), cells), other);
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].keys.at("a"), "f");
  EXPECT_EQ(move[0].keys.at("s"), "4");
  EXPECT_EQ(move[0].keys.at("v"), "3");
  ASSERT_EQ(play(move, image), "");
  EXPECT_EQ(wrong_pixels(m.state(), image.rgb.data(), image.width, image.height, where), 0) << where;
  EXPECT_EQ(writer.update(m.state(), cells), "") << "nothing changed, nothing sent";
  // Taken away by its id; the next picture comes whole.
  EXPECT_EQ(writer.forget(), "\033_Ga=d,d=I,i=" + std::to_string(ImageWriter::kImageId) + ",q=2\033\\");
  EXPECT_EQ(kitty_commands(writer.update(m.state(), cells), other).at(0).keys.at("a"), "T");
}

// A sixel terminal's picture: images painted at the cursor's cell, each
// pixel the colour of its register. `keeps_registers`: the registers set by
// one image hold for the next ones but register 0 (mlterm; xterm once told
// to), else each image starts with none. As in mlterm, an image takes the place of what
// the cells it covers showed: each of their pixels must be painted.
struct SixelCanvas {
  SixelCanvas(int cw, int ch, const CellRect& area, bool keeps = false)
      : cell_width(cw), cell_height(ch), width(area.cols * cw), height(area.rows * ch), cells(area),
        keeps_registers(keeps), rgb(static_cast<std::size_t>(width) * height * 3) {}
  int cell_width, cell_height, width, height;
  CellRect cells;
  bool keeps_registers;
  std::map<int, std::array<int, 3>> kept;  // the registers an image left
  std::vector<std::uint8_t> rgb;
  std::vector<std::string> problems;

  void play(const std::string& bytes) {
    int row = 0, col = 0;
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes.compare(i, 2, "\033[") == 0) {
        const std::size_t h = bytes.find('H', i);
        row = std::stoi(bytes.substr(i + 2)) - 1;
        col = std::stoi(bytes.substr(bytes.find(';', i) + 1)) - 1;
        i = h + 1;
      } else if (bytes.compare(i, 2, "\033P") == 0) {
        const std::size_t end = bytes.find("\033\\", i);
        image(bytes.substr(i, end - i), (col - cells.col) * cell_width, (row - cells.row) * cell_height);
        i = end + 2;
      } else if (bytes.compare(i, 2, "\0337") == 0 || bytes.compare(i, 2, "\0338") == 0) {
        i += 2;
      } else {
        problems.push_back("stray byte " + std::to_string(static_cast<unsigned char>(bytes[i])));
        ++i;
      }
    }
  }
  void image(const std::string& dcs, int x0, int y0) {
    const std::size_t q = dcs.find('q');
    // P2, the second parameter, is 1: what is not painted is left alone.
    const std::string params = dcs.substr(2, q == std::string::npos ? 0 : q - 2);
    const std::size_t semi = params.find(';');
    if (q == std::string::npos || semi == std::string::npos || params.substr(semi + 1, params.find(';', semi + 1) - semi - 1) != "1")
      problems.push_back("not a sixel image that keeps what is under it");
    std::map<int, std::array<int, 3>> registers = keeps_registers ? kept : std::map<int, std::array<int, 3>>{};
    std::vector<std::uint8_t> painted(static_cast<std::size_t>(width) * height, 0);
    int x = 0, band = 0, reg = 0, right = 0, bottom = 0;
    std::size_t i = q + 1;
    auto number = [&] {
      int v = 0;
      while (i < dcs.size() && std::isdigit(static_cast<unsigned char>(dcs[i]))) v = v * 10 + (dcs[i++] - '0');
      return v;
    };
    while (i < dcs.size()) {
      const char c = dcs[i];
      if (c == '"') {
        ++i;
        int raster[4] = {};
        for (int& r : raster) {
          r = number();
          if (i < dcs.size() && dcs[i] == ';') ++i;
        }
        if (raster[0] != raster[1]) problems.push_back("pixels not as wide as high");
        right = std::max(right, raster[2]), bottom = std::max(bottom, raster[3]);
      } else if (c == '#') {
        ++i;
        reg = number();
        if (i < dcs.size() && dcs[i] == ';') {
          ++i;
          const int kind = number();
          std::array<int, 3> pct{};
          for (int& p : pct) {
            ++i;
            p = number();
          }
          if (kind != 2) problems.push_back("a colour not in RGB");
          registers[reg] = pct;
        }
      } else if (c == '$') {
        x = 0, ++i;
      } else if (c == '-') {
        x = 0, band += 6, ++i;
      } else if (c == '!' || (c >= 63 && c <= 126)) {
        int count = 1;
        if (c == '!') {
          ++i;
          count = number();
        }
        const int bits = dcs[i++] - 63;
        const auto set = registers.find(reg);
        if (bits && set == registers.end()) problems.push_back("register " + std::to_string(reg) + " painted unset");
        const std::array<int, 3> pct = set == registers.end() ? std::array<int, 3>{} : set->second;
        for (int k = 0; k < count; ++k, ++x)
          for (int dy = 0; dy < 6; ++dy)
            if (bits >> dy & 1) {
              const int px = x0 + x, py = y0 + band + dy;
              if (px < 0 || py < 0 || px >= width || py >= height) {
                problems.push_back("a pixel outside the picture");
                continue;
              }
              right = std::max(right, x + 1), bottom = std::max(bottom, band + dy + 1);
              painted[static_cast<std::size_t>(py) * width + px] = 1;
              for (int ch = 0; ch < 3; ++ch)
                rgb[(static_cast<std::size_t>(py) * width + px) * 3 + ch] =
                    static_cast<std::uint8_t>((pct[static_cast<std::size_t>(ch)] * 255 + 50) / 100);
            }
      } else {
        problems.push_back(std::string("unknown ") + c);
        ++i;
      }
    }
    if (keeps_registers) {
      kept = registers;
      kept.erase(0);  // mlterm starts each image with register 0 unset
    }
    // The cells the image reaches into, every pixel of them its own.
    const int x1 = std::min(width, x0 + (right + cell_width - 1) / cell_width * cell_width);
    const int y1 = std::min(height, y0 + (bottom + cell_height - 1) / cell_height * cell_height);
    for (int py = std::max(0, y0); py < y1; ++py)
      for (int px = std::max(0, x0); px < x1; ++px)
        if (!painted[static_cast<std::size_t>(py) * width + px]) {
          problems.push_back("pixel " + std::to_string(px) + "," + std::to_string(py) + " of an image's cells unpainted");
          return;
        }
  }
};

// Each band paints its registers one over another, in the order of fewest
// bytes: whatever the pattern and however many rows the last band has, the
// image decodes to its own pixels, and to nothing beyond them.
TEST(TerminalImage, SixelImagesOfAnyPatternDecodeToTheirPixels) {
  const std::array<int, 4> colours = {1, 10, 12, 14};
  struct Pattern {
    const char* name;
    int width, height;
    int (*value)(int x, int y);
  };
  const Pattern patterns[] = {
      {"one colour", 10, 20, [](int, int) { return 2; }},
      {"one pixel", 1, 1, [](int, int) { return 3; }},
      {"columns", 13, 7, [](int x, int) { return x % 4; }},
      {"rows", 9, 17, [](int, int y) { return y % 4; }},
      {"checks", 20, 20, [](int x, int y) { return (x + y) % 2 ? 0 : 3; }},
      {"a cursor on a figure", 30, 40,
       [](int x, int y) { return x == 12 || y == 21 ? 3 : (x * 7 + y * 3) % 11 < 6 ? 0 : (x / 5 + y / 4) % 3; }},
      {"scattered", 23, 11, [](int x, int y) { return static_cast<int>((x * 2654435761u + y * 40503u) >> 13 & 3); }},
  };
  for (const bool kept : {false, true}) {
    for (const Pattern& p : patterns) {
      std::vector<std::uint8_t> values(static_cast<std::size_t>(p.width) * p.height);
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
          values[static_cast<std::size_t>(y) * p.width + x] = static_cast<std::uint8_t>(p.value(x, y));
      SixelCanvas canvas(p.width, p.height, CellRect{0, 0, 1, 1}, kept);
      if (kept)  // as the whole picture left them
        canvas.play(sixel_image(p.width, p.height, colours, std::vector<std::uint8_t>(values.size(), 1),
                                SixelHeader{true, SixelHeader::Registers::all, 1}));
      const SixelHeader header = kept ? SixelHeader{false, SixelHeader::Registers::none, 1} : SixelHeader{};
      canvas.play(sixel_image(p.width, p.height, colours, values, header));
      EXPECT_EQ(canvas.problems, std::vector<std::string>{}) << p.name << (kept ? ", registers kept" : "");
      int wrong = 0;
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
          const Rgb want = cga_colour(colours[values[static_cast<std::size_t>(y) * p.width + x]]);
          const std::uint8_t* got = &canvas.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
          wrong += std::abs(got[0] - want.r) > 2 || std::abs(got[1] - want.g) > 2 || std::abs(got[2] - want.b) > 2;
        }
      EXPECT_EQ(wrong, 0) << p.name << (kept ? ", registers kept" : "");
    }
  }
}

// In a terminal known to keep its registers the whole picture sets all
// four, the changed cells' images none, nor their size; elsewhere each
// image sets those it paints with.
TEST(TerminalImage, SixelPictureHasTheMachinesOwnColoursThenOnlyTheChangedCells) {
  struct Case {
    const char* name;
    SixelTerminal terminal;
  };
  const Case cases[] = {
      {"each image complete", {}},
      {"registers kept", {true, "", ""}},
  };
  for (const Case& c : cases) {
    Settings settings;
    Machine m(settings, "t");
    draw_rare_colours(m);  // no pixel of value 0
    const TerminalGraphics sixel{ImageProtocol::sixel, 10, 20};
    const CellRect cells = image_cells(sixel, 100, 30);
    ASSERT_GT(cells.rows, 0);
    ImageWriter writer(sixel, c.terminal);
    SixelCanvas canvas(10, 20, cells, c.terminal.keeps_registers);
    const std::string first = writer.update(m.state(), cells);
    canvas.play(first);
    EXPECT_EQ(canvas.problems, std::vector<std::string>{}) << c.name;
    // Sixel colours are percentages: 85 and 170 come back within a step.
    std::string where;
    EXPECT_EQ(wrong_pixels(m.state(), canvas.rgb.data(), canvas.width, canvas.height, where, 2), 0) << c.name << where;

    // A cursor's move: a few cells sent, the rest of the picture as it was.
    m.screen().pset(150, 60, 3);
    m.screen().pset(151, 60, 0);
    m.screen().pset(200, 150, 2);
    const std::string move = writer.update(m.state(), cells);
    canvas.play(move);
    EXPECT_EQ(canvas.problems, std::vector<std::string>{}) << c.name;
    EXPECT_EQ(wrong_pixels(m.state(), canvas.rgb.data(), canvas.width, canvas.height, where, 2), 0) << c.name << where;
    EXPECT_LT(move.size(), first.size() / 20) << c.name << ": only the changed cells";
    if (c.terminal.keeps_registers) {
      EXPECT_EQ(move.find(";2;"), std::string::npos) << "no register set again";
      EXPECT_EQ(move.find('"'), std::string::npos) << "no raster attributes";
      EXPECT_LT(move.size(), 250u) << "two cells' images of their pixels alone";
    }
    EXPECT_EQ(writer.update(m.state(), cells), "") << c.name;

    // Other colours: the whole picture again, its registers set anew.
    m.screen().graphics_color(4, 0);
    const std::string recoloured = writer.update(m.state(), cells);
    EXPECT_GT(recoloured.size(), first.size() / 2) << c.name << ": whole";
    canvas.play(recoloured);
    EXPECT_EQ(canvas.problems, std::vector<std::string>{}) << c.name;
    EXPECT_EQ(wrong_pixels(m.state(), canvas.rgb.data(), canvas.width, canvas.height, where, 2), 0) << c.name << where;
  }
}

}  // namespace
