// The graphics screen as the kitty protocol's image, on bytes: no kitty
// terminal is at hand, so the sequences written are read back here as a
// kitty terminal reads them, and the image they carry is the screen's.
#include <gtest/gtest.h>

#include <cstdint>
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

TEST(TerminalImage, KittyImageCarriesTheScreensPixels) {
  Settings settings;
  Machine m(settings, "t");
  display_tests::draw_scene(m, "graphics");
  const TerminalGraphics kitty{ImageProtocol::kitty, 10, 20};
  const CellRect cells = image_cells(kitty, 100, 30);
  ASSERT_GT(cells.rows, 0);
  ImageWriter writer(kitty);
  std::string other;
  const std::vector<KittyCommand> commands = kitty_commands(writer.image(m.state(), cells), other);
  // Nothing but graphics commands: no text that would show in the cells.
  EXPECT_EQ(other, "");
  ASSERT_GE(commands.size(), 2u);
  // First the images sent before are forgotten, quietly.
  EXPECT_EQ(commands[0].keys, (std::map<std::string, std::string>{{"a", "d"}, {"d", "A"}, {"q", "2"}}));
  // Then one image shown at the cursor over the cells, the cursor staying,
  // no answer asked for; its data in chunks, every one but the last saying
  // more follow.
  const KittyCommand& first = commands[1];
  EXPECT_EQ(first.keys.at("a"), "T");
  EXPECT_EQ(first.keys.at("q"), "2");
  EXPECT_EQ(first.keys.at("C"), "1");
  EXPECT_EQ(first.keys.at("c"), std::to_string(cells.cols));
  EXPECT_EQ(first.keys.at("r"), std::to_string(cells.rows));
  // Each chunk is base64 of its own, as the terminal decodes it.
  std::vector<std::uint8_t> pixels;
  for (std::size_t i = 1; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i].keys.at("m"), i + 1 < commands.size() ? "1" : "0") << "chunk " << i;
    const auto part = base64(commands[i].payload);
    pixels.insert(pixels.end(), part.begin(), part.end());
  }
  const int width = std::stoi(first.keys.at("s")), height = std::stoi(first.keys.at("v"));
  const std::string format = first.keys.at("f");
  ASSERT_TRUE(format == "32" || format == "24") << format;
  const std::size_t channels = format == "32" ? 4 : 3;
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * height * channels);
  // At least the screen's own pixels, at 4:3, each of them its colour.
  EXPECT_GE(width, kGraphicsWidth);
  EXPECT_GE(height, kGraphicsHeight);
  EXPECT_NEAR(static_cast<double>(width) / height, 4.0 / 3.0, 0.05);
  const auto colours = pixel_colours(m.state());
  int wrong = 0;
  std::string first_wrong;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
      const Rgb want = cga_colour(colours[static_cast<std::size_t>(
          pixel_value(m.state().graphics, x * kGraphicsWidth / width, y * kGraphicsHeight / height))]);
      // Opaque: chafa 1.12 leaves one pixel in 128 at 243 of 255, which
      // the eye cannot tell on the cells' own background.
      if (p[0] != want.r || p[1] != want.g || p[2] != want.b || (channels == 4 && p[3] < 240))
        if (++wrong == 1) first_wrong = std::to_string(x) + "," + std::to_string(y);
    }
  EXPECT_EQ(wrong, 0) << "first at " << first_wrong;
}

}  // namespace
