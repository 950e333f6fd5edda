#include <gtest/gtest.h>

#include "console/machine.h"
#include "console/picture.h"
#include "console/testing.h"

#include <algorithm>
#include <cstring>
#include <vector>

using console::VideoMode;

namespace {

struct Fixture : ::testing::Test {
  console::Settings settings;
  console::Machine m{settings, "test"};
  console::Screen& screen = m.screen();
};

using ScreenText = Fixture;
using ScreenGraphics = Fixture;

}  // namespace

TEST_F(ScreenText, AttributeHoldsBlinkBackgroundLowBitsAndForeground) {
  struct {
    int fg, bg, attr;
  } cases[] = {{7, 0, 0x07}, {14, 1, 0x1E}, {31, 1, 0x9F}, {0, 10, 0x20}, {0, 7, 0x70}, {16, 15, 0xF0}};
  for (auto c : cases) {
    screen.color(c.fg, c.bg);
    screen.print_at(3, 3, "x");
    EXPECT_EQ(screen.attribute_at(3, 3), c.attr) << c.fg << " on " << c.bg;
  }
}

TEST_F(ScreenText, ClearTakesTheCurrentColoursAndHomesTheCursor) {
  screen.color(5, 1);
  screen.locate(10, 10);
  screen.clear();
  EXPECT_EQ(screen.attribute_at(25, 80), 0x15);
  EXPECT_EQ(screen.char_at(25, 80), ' ');
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
}

TEST_F(ScreenText, PrintingOnRow25OrToTheEndOfRow24DoesNotScroll) {
  screen.print_at(1, 1, "top");
  screen.print_at(25, 1, "bottom line");
  screen.print_at(24, 71, "0123456789");
  EXPECT_EQ(screen.char_at(1, 1), 't');
  EXPECT_EQ(screen.char_at(25, 1), 'b');
  EXPECT_EQ(screen.char_at(24, 80), '9');
}

TEST_F(ScreenText, ALineEndOnRow24ScrollsRowsOneTo24) {
  screen.print_at(1, 1, "first");
  screen.print_at(2, 1, "second");
  screen.print_at(25, 1, "status");
  screen.print_line_at(24, 1, "last");
  EXPECT_EQ(screen.char_at(1, 1), 's');   // "second" moved up
  EXPECT_EQ(screen.char_at(23, 1), 'l');  // "last" moved up
  EXPECT_EQ(screen.char_at(25, 1), 's');  // row 25 stays
  EXPECT_EQ(screen.row(), 24);
}

TEST_F(ScreenText, AFullRowThenALineEndMovesOneRowOnly) {
  screen.locate(5, 1);
  screen.print_line(std::string(80, '-'));
  EXPECT_EQ(screen.row(), 6);
  EXPECT_EQ(screen.col(), 1);
}

TEST_F(ScreenText, TextWrapsAtTheRightEdge) {
  screen.print_at(3, 79, "abc");
  EXPECT_EQ(screen.char_at(3, 80), 'b');
  EXPECT_EQ(screen.char_at(4, 1), 'c');
}

TEST_F(ScreenText, Utf8BecomesCp437Cells) {
  screen.print_at(1, 1, "è à ° ╔═╗ █ ←");
  EXPECT_EQ(screen.char_at(1, 1), 138);
  EXPECT_EQ(screen.char_at(1, 3), 133);
  EXPECT_EQ(screen.char_at(1, 5), 248);
  EXPECT_EQ(screen.char_at(1, 7), 201);
  EXPECT_EQ(screen.char_at(1, 11), 219);
  EXPECT_EQ(screen.char_at(1, 13), 27);
}

TEST_F(ScreenText, PositionsOutsideTheScreenFail) {
  for (auto [r, c] : {std::pair{0, 1}, {26, 1}, {1, 81}, {1, 0}})
    // the binding is copied: clang 14 cannot capture one
    EXPECT_EQ(console::testing::failure_of([&, r = r, c = c] { screen.locate(r, c); }).code,
              console::error::illegal_function_call)
        << r << "," << c;
}

TEST_F(ScreenText, SelectingTheActiveModeChangesNothingAndASwitchClears) {
  screen.print_at(1, 1, "keep");
  screen.set_mode(VideoMode::text80);
  EXPECT_EQ(screen.char_at(1, 1), 'k');
  screen.set_mode(VideoMode::text40);
  EXPECT_EQ(screen.columns(), 40);
  EXPECT_EQ(screen.char_at(1, 1), ' ');
}

TEST_F(ScreenGraphics, PixelsLiveInTheInterleavedBuffer) {
  screen.set_mode(VideoMode::graphics);
  screen.pset(0, 0, 3);    // even row 0: offset 0, top two bits
  screen.pset(5, 1, 2);    // odd row 1: offset 8192 + 1, bits 4-5 of pixel 1 of the byte
  screen.pset(319, 199, 1);
  const auto buf = screen.graphics_page();
  EXPECT_EQ(buf[0], 0xC0);
  EXPECT_EQ(buf[8192 + 1], 0x20);
  EXPECT_EQ(buf[8192 + 99 * 80 + 79], 0x01);
  EXPECT_EQ(screen.point(5, 1), 2);
  EXPECT_EQ(screen.point(320, 0), -1);
  screen.pset(-1, 500, 3);  // ignored
}

// A row set at once leaves the screen as setting its pixels one by one:
// from any pixel of a byte, past either edge, over printed text.
TEST(ScreenRow, SetsThePixelsThatPsetWould) {
  struct Case {
    int x, y, n;
  };
  const Case cases[] = {{3, 3, 195},  {0, 0, 320}, {1, 7, 1},   {2, 8, 6},     {5, 199, 4}, {-3, 10, 9},
                        {315, 11, 20}, {-5, 12, 3}, {0, 200, 5}, {100, -1, 5}, {40, 13, 0}};
  for (const Case& c : cases) {
    console::Settings settings;
    console::Machine rows(settings, "test"), pixels(settings, "test");
    std::vector<std::uint8_t> colours(std::max(c.n, 0));
    for (int i = 0; i < c.n; ++i) colours[i] = static_cast<std::uint8_t>((i * 7 + i / 3) & 3);
    for (console::Machine* m : {&rows, &pixels}) {
      m->screen().set_mode(VideoMode::graphics);
      for (int x = 0; x < 320; ++x)
        for (int y = 0; y < 200; y += 3) m->screen().pset(x, y, (x + y) % 4);
      m->screen().print_at(2, 1, "printed text under the row");
    }
    const auto before = rows.state().screen_version.load();
    rows.screen().pset_row(c.x, c.y, colours.data(), c.n);
    for (int i = 0; i < c.n; ++i) pixels.screen().pset(c.x + i, c.y, colours[i]);
    EXPECT_EQ(rows.screen().graphics_page(), pixels.screen().graphics_page()) << c.x << "," << c.y << " " << c.n;
    const bool on_screen = c.n > 0 && c.x + c.n > 0 && c.x < 320 && c.y >= 0 && c.y < 200;
    EXPECT_EQ(rows.state().screen_version.load() != before, on_screen) << c.x << "," << c.y << " " << c.n;
    // The text is printed again where the row did not touch it, as after pset.
    rows.screen().print_at(2, 1, "printed text under the row");
    pixels.screen().print_at(2, 1, "printed text under the row");
    EXPECT_EQ(rows.screen().graphics_page(), pixels.screen().graphics_page()) << c.x << "," << c.y << " " << c.n;
  }
}

// Text printed but not yet drawn must not come out over a page put in place.
TEST_F(ScreenGraphics, APagePutInPlaceReplacesWhatWasPrinted) {
  screen.set_mode(VideoMode::graphics);
  screen.print_at(1, 1, "status line 0001");
  screen.print_at(1, 1, "status line 0002");
  console::GraphicsBuffer page{};
  page[0] = 0x1B;
  page[8192] = 0xE4;
  screen.set_graphics_page(page);
  EXPECT_EQ(screen.char_at(1, 1), ' ');
  screen.flush_glyphs();
  EXPECT_EQ(screen.graphics_page(), page);
  screen.print_at(1, 1, "status line 0003");
  EXPECT_EQ(screen.char_at(1, 13), '0');
  EXPECT_NE(screen.graphics_page(), page) << "the new text is drawn over the page";
}

TEST_F(ScreenGraphics, ABlockIsPutBackUnchanged) {
  screen.set_mode(VideoMode::graphics);
  for (int x = 0; x < 40; ++x) screen.pset(x, x / 2, x % 4);
  auto before = screen.get_block(3, 3, 30, 17);
  screen.rectangle(3, 3, 30, 17, 0);
  EXPECT_EQ(screen.point(3, 3), 0);
  screen.put_block(3, 3, before);
  EXPECT_EQ(screen.get_block(3, 3, 30, 17).pixels, before.pixels);
}

TEST_F(ScreenGraphics, TextIsDrawnInEightByEightCellsAndRemembered) {
  screen.set_mode(VideoMode::graphics);
  screen.print_at(24, 27, "X=");
  EXPECT_EQ(screen.columns(), 40);
  EXPECT_EQ(screen.char_at(24, 27), 'X');
  int lit = 0;
  for (int y = 23 * 8; y < 24 * 8; ++y)
    for (int x = 26 * 8; x < 27 * 8; ++x) lit += screen.point(x, y) == 3;
  EXPECT_GT(lit, 5);
  // A pixel drawn over a glyph is mended when the same text is printed again.
  auto glyph = screen.get_block(26 * 8, 23 * 8, 26 * 8 + 7, 23 * 8 + 7);
  screen.rectangle(26 * 8, 23 * 8, 26 * 8 + 7, 23 * 8 + 7, 1);
  screen.print_at(24, 27, "X");
  EXPECT_EQ(screen.get_block(26 * 8, 23 * 8, 26 * 8 + 7, 23 * 8 + 7).pixels, glyph.pixels);
}

TEST_F(ScreenGraphics, PrintingRunsGivesTheSamePixelsAsPrintingCellByCell) {
  // Printed runs are compared with the screen eight cells at a time, and a
  // run printed again at its place waits to be set until someone looks;
  // that must agree with printing one character at a time, with pixels
  // drawn and the screen read in between.
  console::Settings other_settings;
  console::Machine other(other_settings, "test");
  console::Screen& one_by_one = other.screen();
  screen.set_mode(VideoMode::graphics);
  one_by_one.set_mode(VideoMode::graphics);
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  int row = 1, col = 1;
  std::string text;
  for (int step = 0; step < 6000; ++step) {
    if (next() % 3 == 0 && !text.empty()) {
      text[next() % text.size()] = "0123X= "[next() % 7];  // the same place again, a digit changed
    } else {
      row = 1 + static_cast<int>(next() % 25);
      col = 1 + static_cast<int>(next() % 40);
      text.clear();
      for (std::size_t n = next() % 20; n > 0; --n) text.push_back("0123X= "[next() % 7]);
    }
    if (next() % 4 == 0) {
      const int x = static_cast<int>(next() % 320), y = static_cast<int>(next() % 200);
      screen.pset(x, y, 1);
      one_by_one.pset(x, y, 1);
    }
    if (next() % 2) {
      screen.print_at(row, col, text);
    } else {
      screen.locate(row, col);
      screen.print(text);
    }
    one_by_one.locate(row, col);
    for (char c : text) one_by_one.put_code(static_cast<std::uint8_t>(c));
    switch (next() % 8) {
      case 0: {  // mostly a cell of the text just printed
        const int r = row, c = std::min(40, col + static_cast<int>(next() % (text.size() + 1)));
        ASSERT_EQ(screen.char_at(r, c), one_by_one.char_at(r, c)) << "step " << step;
        break;
      }
      case 1: {
        const int x = static_cast<int>(next() % 320), y = static_cast<int>(next() % 200);
        ASSERT_EQ(screen.point(x, y), one_by_one.point(x, y)) << "step " << step;
        break;
      }
      default:
        break;
    }
  }
  screen.flush_glyphs();
  EXPECT_EQ(std::memcmp(m.state().graphics_text, other.state().graphics_text, sizeof m.state().graphics_text), 0);
  EXPECT_EQ(screen.graphics_page(), one_by_one.graphics_page());
}

TEST_F(ScreenText, EveryChangeTellsTheDisplays) {
  // A window or terminal redraws when the version moves; a character put
  // alone (an echoed key) must move it too.
  auto version = [&] { return m.state().screen_version.load(); };
  auto before = version();
  screen.put_code('x');
  EXPECT_NE(version(), before);
  before = version();
  screen.print("y");
  EXPECT_NE(version(), before);
}

TEST(ScreenShared, TheLastRunPrintedReachesTheNextProgramOfTheCycle) {
  // A status line printed again waits in the program's own memory; a
  // program that ends leaves it in the machine state the next one reads.
  const console::Settings settings;
  console::Attachment shared;
  shared.create_shared = true;
  auto owner = std::make_unique<console::Machine>(settings, "tr5", shared);
  console::Attachment attach;
  attach.machine_fd = owner->region()->fd();
  {
    console::Machine program(settings, "plotfrac", attach);
    program.screen().set_mode(VideoMode::graphics);
    program.screen().print_at(24, 27, "X=  1  Y=  1");
    program.screen().print_at(24, 27, "X=  2  Y=  1");
  }
  console::Machine next(settings, "menu", attach);
  EXPECT_EQ(next.screen().char_at(24, 31), '2');
}
