// The terminal's cells: the snapshot's characters and colours, centring,
// small terminals, and the graphics screen in block characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/machine.h"
#include "console/snapshot.h"
#include "scenes.h"
#include "terminal/terminal_cells.h"
#include "terminal/terminal_keys.h"

#include <curses.h>
#undef timeout
#undef border

namespace {

using namespace console;
using namespace console::terminal;

// A machine of its own for each test.
class TerminalCells : public ::testing::Test {
 protected:
  Settings s;
  Machine m{s, "t"};
  // The graphics screen in the first palette on blue.
  Screen& graphics_screen() {
    Screen& scr = m.screen();
    scr.set_mode(VideoMode::graphics);
    scr.graphics_color(1, 1);
    return scr;
  }
};

std::string utf8(char32_t c) {
  std::string s;
  cp437::append_utf8(s, c);
  return s;
}

int pixel(const MachineState& s, int x, int y) {
  const int offset = (y & 1) * 8192 + (y >> 1) * 80 + (x >> 2);
  return (s.graphics[offset] >> ((3 - (x & 3)) * 2)) & 3;
}

TEST_F(TerminalCells, TextCellsAreTheSnapshotsCells) {
  display_tests::draw_scene(m, "text");
  const Snapshot snap = take_snapshot(m.state(), "x", 0);
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{101, 30}}) {
    const TermScreen t = compose(m.state(), cols, rows);
    const int top = (rows - 25) / 2, left = (cols - 80) / 2;
    EXPECT_TRUE(t.message.empty());
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        const TermCell& cell = t.at(top + r - 1, left + c - 1);
        ASSERT_EQ(utf8(cell.ch), snap.char_at(r, c)) << r << "," << c;
        const int attr = snap.attr_at(r, c);
        ASSERT_EQ(cell.fg, attr & 15) << r << "," << c;
        ASSERT_EQ(cell.bg, (attr >> 4) & 7) << r << "," << c;
        ASSERT_EQ(cell.blink, (attr & 0x80) != 0) << r << "," << c;
      }
    // Outside the screen: blanks.
    if (left > 0) {
      EXPECT_EQ(t.at(top, 0).ch, U' ');
    }
  }
}

TEST_F(TerminalCells, SmallTerminalGetsAMessage) {
  for (auto [cols, rows] : {std::pair{79, 25}, std::pair{80, 23}}) {
    const TermScreen t = compose(m.state(), cols, rows);
    EXPECT_NE(t.message.find("at least 80 \u00D7 24"), std::string::npos) << t.message;
    EXPECT_NE(t.message.find(std::to_string(cols) + " \u00D7 " + std::to_string(rows)), std::string::npos);
    EXPECT_FALSE(t.cursor_shown);
  }
  EXPECT_TRUE(compose(m.state(), 80, 24).message.empty());
  m.screen().set_mode(VideoMode::graphics);
  EXPECT_TRUE(compose(m.state(), 80, 24).message.empty());
  EXPECT_FALSE(compose(m.state(), 79, 25).message.empty());
}

// 24 rows: rows 1-24, or 2-25 when the cursor or the latest change is on
// row 25, and a note, once, while row 25 holds something out of view.
TEST_F(TerminalCells, TwentyFourRowsFollowTheCursorAndTheLatestChange) {
  auto& scr = m.screen();
  scr.print_at(1, 1, "prima riga");
  scr.print_at(24, 1, "riga 24");
  TerminalView view;
  auto first_row = [](const TermScreen& t) {
    std::string text;
    for (int c = 0; c < 10; ++c) text += static_cast<char>(t.at(0, c).ch);
    return text;
  };
  TermScreen t = view.compose(m.state(), 80, 24, 0);
  EXPECT_EQ(first_row(t), "prima riga");
  EXPECT_EQ(t.at(23, 0).ch, U'r');  // nothing on row 25, so no note
  scr.print_at(25, 1, "ultima riga");
  t = view.compose(m.state(), 80, 24, 1);
  EXPECT_EQ(first_row(t), "          ");  // rows 2-25: the change on row 25 is in view
  EXPECT_EQ(t.at(22, 0).ch, U'r');
  EXPECT_EQ(t.at(23, 0).ch, U'u');
  scr.print_at(1, 1, "PRIMA");
  t = view.compose(m.state(), 80, 24, 2);
  EXPECT_EQ(first_row(t), "PRIMA riga");
  // Row 25 holds something out of view: said once on the last row.
  std::string last;
  for (int c = 0; c < 80; ++c) last += static_cast<char>(t.at(23, c).ch);
  EXPECT_NE(last.find("Row 25 of the screen is hidden"), std::string::npos) << last;
  t = view.compose(m.state(), 80, 24, 2 + TerminalView::kNoteSeconds);
  EXPECT_EQ(t.at(23, 0).ch, U'r');
  EXPECT_EQ(view.changes_at(), std::numeric_limits<double>::infinity());
  // The cursor on row 25 brings it into view, on row 1 back out.
  scr.show_cursor(true);
  scr.locate(25, 12);
  t = view.compose(m.state(), 80, 24, 10);
  EXPECT_TRUE(t.cursor_shown);
  EXPECT_EQ(t.cursor_row, 23);
  scr.locate(1, 3);
  t = view.compose(m.state(), 80, 24, 11);
  EXPECT_EQ(t.cursor_row, 0);
  EXPECT_EQ(first_row(t), "PRIMA riga");
  // The note comes only once.
  for (int r = 0; r < 24; ++r) EXPECT_EQ(t.at(r, 40).bg, 0) << r;
}

TEST_F(TerminalCells, CursorPositionAndShape) {
  m.screen().locate(10, 20);
  m.screen().show_cursor(true);
  m.screen().cursor_shape(6, 7);
  TermScreen t = compose(m.state(), 82, 27);
  EXPECT_TRUE(t.cursor_shown);
  EXPECT_EQ(t.cursor_row, 1 + 9);
  EXPECT_EQ(t.cursor_col, 1 + 19);
  EXPECT_FALSE(t.cursor_block);
  struct Shape {
    int start, end;
    bool shown, block;
  };
  // Lines past the cell's last run to its bottom (0-9 is a block).
  for (const Shape& c : {Shape{0, 7, true, true}, Shape{0, 9, true, true}, Shape{6, 9, true, false},
                         Shape{7, 7, true, false}, Shape{8, 9, false, false}}) {
    m.screen().cursor_shape(c.start, c.end);
    const TermScreen shaped = compose(m.state(), 80, 25);
    EXPECT_EQ(shaped.cursor_shown, c.shown) << c.start << "-" << c.end;
    EXPECT_EQ(shaped.cursor_block, c.block) << c.start << "-" << c.end;
  }
  m.screen().show_cursor(false);
  EXPECT_FALSE(compose(m.state(), 80, 25).cursor_shown);
}

// The colour a cell shows in quadrant `q` (0 top left, 1 top right, 2 and 3 below).
int quadrant_colour(const TermCell& c, int q) {
  int mask = 0;
  while (mask < 16 && quadrant_character(mask) != c.ch) ++mask;
  EXPECT_LT(mask, 16) << "not a quadrant character";
  return (mask >> q) & 1 ? c.fg : c.bg;
}

TEST_F(TerminalCells, GraphicsInHalfBlocksShowsEveryPixel) {
  display_tests::draw_scene(m, "graphics");
  const int bright[3] = {11, 13, 15};
  auto colour = [&](int v) { return v == 0 ? 1 : bright[v - 1]; };
  const TermScreen t = compose(m.state(), 320, 100);
  ASSERT_TRUE(t.message.empty());
  for (int r = 0; r < 100; ++r)
    for (int x = 0; x < 320; ++x) {
      const TermCell& c = t.at(r, x);
      if (r / 4 == 11 && x >= 4 * 8 && x < 11 * 8) continue;  // "Grafica", as letters
      ASSERT_EQ(quadrant_colour(c, 0), colour(pixel(m.state(), x, 2 * r))) << x << "," << r;
      ASSERT_EQ(quadrant_colour(c, 2), colour(pixel(m.state(), x, 2 * r + 1))) << x << "," << r;
    }
}

TEST_F(TerminalCells, GraphicsCellsFollowTheTerminalSize) {
  struct Case {
    int cols, rows;
    CellRect cells;
  };
  // Every cell of a larger terminal is used, within a quarter of 4:3.
  for (const Case& c : {Case{80, 24, {0, 0, 24, 80}}, Case{80, 25, {0, 0, 25, 80}}, Case{100, 30, {0, 0, 30, 100}},
                        Case{120, 40, {0, 0, 40, 120}}, Case{159, 50, {0, 0, 50, 159}},
                        Case{160, 50, {0, 0, 50, 160}}, Case{200, 60, {0, 0, 60, 200}},
                        Case{300, 60, {0, 50, 60, 200}}, Case{80, 60, {11, 0, 37, 80}},
                        Case{320, 100, {0, 0, 100, 320}}}) {
    const CellRect got = graphics_cells(c.cols, c.rows);
    EXPECT_EQ(got, c.cells) << c.cols << " x " << c.rows << ": " << got.row << "," << got.col << " " << got.rows
                            << " x " << got.cols;
  }
  // Cells as high as wide (a square font) keep the picture near 4:3 all the same.
  const CellRect square = graphics_cells(200, 120, 1.0);
  EXPECT_EQ(square.rows, 120);
  EXPECT_LE(static_cast<double>(square.cols) / square.rows, 4.0 / 3.0 * 1.25 + 1e-9);
}

// Whatever the size, the picture is whole: its first and its last lines.
TEST_F(TerminalCells, EveryTerminalSizeShowsTheWholePicture) {
  auto& scr = graphics_screen();
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 8; ++y) {
      scr.pset(x, y, 2);
      scr.pset(x, 199 - y, 3);
    }
  for (auto [cols, rows] : {std::pair{80, 24}, std::pair{80, 25}, std::pair{100, 30}, std::pair{160, 50}, std::pair{200, 60},
                            std::pair{240, 75}, std::pair{319, 99}, std::pair{320, 100}, std::pair{400, 130}}) {
    const TermScreen t = compose(m.state(), cols, rows);
    const CellRect area = graphics_cells(cols, rows);
    for (int c = area.col; c < area.col + area.cols; c += 7) {
      ASSERT_EQ(quadrant_colour(t.at(area.row, c), 0), 13) << cols << " x " << rows << " column " << c;
      ASSERT_EQ(quadrant_colour(t.at(area.row + area.rows - 1, c), 2), 15) << cols << " x " << rows << " column " << c;
      ASSERT_EQ(quadrant_colour(t.at(area.row + area.rows / 2, c), 0), 1) << cols << " x " << rows << " column " << c;
    }
  }
}

// The colour a cell of `symbols` shows at the middle of pixel (x, y) of a
// picture in `area`; -1 for a character that is none of those blocks.
int shown(const TermScreen& t, const CellRect& area, CellSymbols symbols, int x, int y) {
  const int down = symbols == CellSymbols::quadrant ? 2 : symbols == CellSymbols::sextant ? 3 : 4;
  const double fx = (x + 0.5) * area.cols / 320, fy = (y + 0.5) * area.rows / 200;
  const int c = static_cast<int>(fx), r = static_cast<int>(fy);
  const TermCell& cell = t.at(area.row + r, area.col + c);
  int mask = 0;
  while (mask < (1 << (2 * down)) && block_character(symbols, mask) != cell.ch) ++mask;
  if (mask == 1 << (2 * down)) return -1;
  const int part = static_cast<int>((fy - r) * down) * 2 + (fx - c < 0.5 ? 0 : 1);
  return (mask >> part) & 1 ? cell.fg : cell.bg;
}

// However coarse the cells, a one-pixel cursor, a one-pixel line and the
// printed text survive: the cursor in the background's value on an area of
// two other values too.
TEST_F(TerminalCells, CoarseGraphicsKeepsLinesCursorAndText) {
  auto& scr = graphics_screen();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 160; ++x) scr.pset(x, y, 2);  // a magenta area
  scr.pset(41, 21, 0);                                // the cursor on it
  scr.pset(200, 150, 3);                              // the cursor on the background
  for (int x = 160; x < 320; ++x) scr.pset(x, 10, 3);  // a one-pixel line
  // The cursor beside two cyan pixels, all three in one 4 x 8 cell.
  scr.pset(48, 61, 1);
  scr.pset(49, 61, 1);
  scr.pset(50, 60, 0);
  scr.print_at(20, 30, "Vai");
  struct Case {
    CellSymbols symbols;
    int cols, rows;
  };
  for (const Case& k : {Case{CellSymbols::quadrant, 80, 25}, Case{CellSymbols::quadrant, 200, 60},
                        Case{CellSymbols::sextant, 80, 25}, Case{CellSymbols::sextant, 200, 60},
                        Case{CellSymbols::braille, 80, 25}, Case{CellSymbols::braille, 200, 60}}) {
    const TermScreen t = compose(m.state(), k.cols, k.rows, k.symbols);
    ASSERT_TRUE(t.message.empty());
    const CellRect area = graphics_cells(k.cols, k.rows);
    const std::string where = std::to_string(static_cast<int>(k.symbols)) + " at " + std::to_string(k.cols);
    auto colour = [&](int x, int y) { return shown(t, area, k.symbols, x, y); };
    EXPECT_EQ(colour(41, 21), 1) << where;    // cursor: background colour 1 inside magenta 13
    EXPECT_EQ(colour(36, 16), 13) << where;   // the area around it
    EXPECT_EQ(colour(50, 60), 1) << where;    // the cursor beside cyan
    EXPECT_EQ(colour(200, 150), 15) << where;  // cursor on the background
    EXPECT_EQ(colour(204, 150), 1) << where;   // and beside it
    for (int x = 160; x < 320; x += 2) ASSERT_EQ(colour(x, 10), 15) << where << " " << x;
    EXPECT_EQ(colour(200, 14), 1) << where;    // under the line
    // The letters on top, side by side from the word's first cell, in the
    // row under the middle of its character row.
    const int row = (2 * 19 * area.rows + 25) / 50, col = 29 * area.cols / 40;
    for (auto [i, ch] : {std::pair{0, U'V'}, std::pair{1, U'a'}, std::pair{2, U'i'}}) {
      const TermCell& cell = t.at(area.row + row, area.col + col + i);
      EXPECT_EQ(cell.ch, ch) << where;
      EXPECT_EQ(cell.fg, 15) << where;
      EXPECT_EQ(cell.bg, 1) << where;
    }
  }
  // Centred in a terminal wider than the picture may be.
  const TermScreen wide = compose(m.state(), 300, 60);
  EXPECT_EQ(wide.at(46, 50 + 145).ch, U'V');
  EXPECT_EQ(wide.at(46, 50 + 146).ch, U'a');
}

// A glyph drawn into the picture (not printed) on a character cell, in two
// colours, is that character; anything less exact stays picture.
TEST_F(TerminalCells, GlyphsInThePictureShowAsLetters) {
  auto& scr = graphics_screen();
  // Draws `code` with its top left at pixel (x, y): `fg` where the glyph
  // is set, `bg` elsewhere.
  auto draw = [&](int x, int y, unsigned char code, int fg, int bg) {
    for (int dy = 0; dy < 8; ++dy)
      for (int dx = 0; dx < 8; ++dx) scr.pset(x + dx, y + dy, (glyph(code)[dy] >> (7 - dx)) & 1 ? fg : bg);
  };
  for (int x = 0; x < 320; ++x)
    for (int y = 8; y < 16; ++y) scr.pset(x, y, 2);  // row 2 magenta
  draw(8, 0, 'H', 3, 2);                              // white on magenta, beside ...
  draw(16, 0, 'e', 3, 0);                             // ... white on black
  draw(24, 0, 'l', 3, 0);
  draw(32, 0, 'p', 3, 0);
  draw(80, 0, 'F', 0, 3);                             // black on white, more white than black
  draw(120, 8, 'x', 3, 2);                            // on the magenta row
  draw(161, 0, 'Q', 3, 0);                            // a pixel off the cell grid
  draw(200, 0, 'W', 3, 0);
  scr.pset(207, 7, 1);                                // a third colour in the cell
  const TermScreen t = compose(m.state(), 80, 25);
  auto row_text = [&](int row, int from, int count) {
    std::string out;
    for (int c = from; c < from + count; ++c) out += utf8(t.at(row, c).ch);
    return out;
  };
  EXPECT_EQ(row_text(0, 2, 4), "Help");
  EXPECT_EQ(t.at(0, 2).bg, 13);
  EXPECT_EQ(t.at(0, 3).bg, 1);
  EXPECT_EQ(t.at(0, 3).fg, 15);
  EXPECT_EQ(t.at(0, 20).ch, U'F');
  EXPECT_EQ(t.at(0, 20).fg, 1);
  EXPECT_EQ(t.at(0, 20).bg, 15);
  EXPECT_EQ(t.at(1, 30).ch, U'x');
  EXPECT_EQ(row_text(0, 40, 2).find('Q'), std::string::npos);
  EXPECT_EQ(row_text(0, 50, 2).find('W'), std::string::npos);
  // At 120 x 40 a character cell is three cells wide: the word keeps together.
  const TermScreen big = compose(m.state(), 120, 40);
  std::string word;
  for (int c = 3; c < 7; ++c) word += utf8(big.at(0, c).ch);
  EXPECT_EQ(word, "Help");
}

// Without colours: what is unlike the page's background is lit, a lit
// background in reverse video.
TEST(TerminalMono, AttributesAsTheMonochromeAdapterShowsThem) {
  struct Case {
    int fg, bg, page;
    MonoLook look;  // bold, reverse, underline, hidden
  };
  for (const Case& c : {Case{7, 0, 0, {false, false, false, false}},   // normal
                        Case{15, 0, 0, {true, false, false, false}},   // intense
                        Case{0, 7, 0, {false, true, false, false}},    // inverse
                        Case{1, 0, 0, {false, false, true, false}},    // underline
                        Case{0, 0, 0, {false, false, false, true}},    // nothing lit
                        Case{14, 1, 1, {true, false, false, false}},   // the menu's entries on blue
                        Case{0, 2, 1, {false, true, false, false}},    // its highlight
                        Case{7, 4, 7, {false, true, false, false}},    // letfermo's bars on its grey field
                        Case{7, 7, 7, {false, false, false, true}}}) {  // the field itself
    const MonoLook got = mono_look(TermCell{U'A', static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg)},
                                   static_cast<std::uint8_t>(c.page));
    EXPECT_EQ(got, c.look) << c.fg << " on " << c.bg << " page " << c.page;
  }
  TermScreen t;
  t.cols = 3;
  t.rows = 1;
  t.cells = {TermCell{U' ', 7, 1}, TermCell{U' ', 7, 2}, TermCell{U' ', 7, 1}};
  EXPECT_EQ(page_background(t), 1);
}

TEST_F(TerminalCells, QuadrantsKeepTwoColourBlocksExact) {
  m.screen().set_mode(VideoMode::graphics);
  m.screen().graphics_color(0, 1);
  // A 2 x 2 group with the top left pixel set, one with the bottom row set.
  // One pixel wide and two high a quadrant, at 160 x 50.
  m.screen().pset(0, 0, 3);
  m.screen().pset(2, 2, 2);
  m.screen().pset(3, 3, 2);
  const TermScreen t = compose(m.state(), 160, 50);
  ASSERT_TRUE(t.message.empty());
  EXPECT_EQ(t.at(0, 0).ch, U'\u2598');
  EXPECT_EQ(t.at(0, 0).fg, 15);
  EXPECT_EQ(t.at(0, 0).bg, 0);
  EXPECT_EQ(t.at(0, 1).ch, U'\u2584');
  EXPECT_EQ(t.at(0, 1).fg, 13);
  EXPECT_EQ(t.at(0, 2).ch, U' ');
  for (int mask = 0; mask < 16; ++mask) EXPECT_NE(quadrant_character(mask), 0u);
}

TEST_F(TerminalCells, SextantsAndBrailleDotsForEachMask) {
  struct Case {
    CellSymbols symbols;
    int mask;
    char32_t ch;
  };
  const Case cases[] = {
      {CellSymbols::sextant, 0, U' '},           {CellSymbols::sextant, 1, U'\U0001FB00'},
      {CellSymbols::sextant, 20, U'\U0001FB13'}, {CellSymbols::sextant, 21, U'\u258C'},
      {CellSymbols::sextant, 22, U'\U0001FB14'}, {CellSymbols::sextant, 42, U'\u2590'},
      {CellSymbols::sextant, 62, U'\U0001FB3B'}, {CellSymbols::sextant, 63, U'\u2588'},
      {CellSymbols::braille, 0, U' '},           {CellSymbols::braille, 1, U'\u2801'},
      {CellSymbols::braille, 2, U'\u2808'},      {CellSymbols::braille, 4, U'\u2802'},
      {CellSymbols::braille, 64, U'\u2840'},     {CellSymbols::braille, 128, U'\u2880'},
      {CellSymbols::braille, 255, U'\u28FF'},    {CellSymbols::quadrant, 5, U'\u258C'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(block_character(c.symbols, c.mask), c.ch) << static_cast<int>(c.symbols) << " " << c.mask;
  // Every mask its own character.
  for (auto [symbols, masks] : {std::pair{CellSymbols::sextant, 64}, std::pair{CellSymbols::braille, 256}}) {
    std::vector<char32_t> seen;
    for (int mask = 0; mask < masks; ++mask) seen.push_back(block_character(symbols, mask));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  }
}

TEST_F(TerminalCells, FortyColumnsFillTheWidth) {
  display_tests::draw_scene(m, "text40");
  const TermScreen t = compose(m.state(), 80, 25);
  EXPECT_EQ(t.at(1, 2).ch, U' ');   // after the box's left side a blank column
  EXPECT_EQ(t.at(1, 4).ch, U'q');   // "║ quaranta": column 3 of 40 at terminal column 4
  EXPECT_EQ(t.at(0, 3).ch, U'\u2550');  // the double line runs through both halves
}

struct KeyCase {
  int curses;  // a KEY_ code, or -1 for the character
  char32_t ch;
  bool alt;
  int code, scan;  // -1: none
};

TEST(TerminalKeys, CursesKeysAndCharactersGiveBiosCodes) {
  const KeyCase cases[] = {
      {KEY_UP, 0, false, 0, 72},        {KEY_DOWN, 0, false, 0, 80},      {KEY_LEFT, 0, false, 0, 75},
      {KEY_RIGHT, 0, false, 0, 77},     {KEY_HOME, 0, false, 0, 71},      {KEY_END, 0, false, 0, 79},
      {KEY_PPAGE, 0, false, 0, 73},     {KEY_NPAGE, 0, false, 0, 81},     {KEY_IC, 0, false, 0, 82},
      {KEY_DC, 0, false, 0, 83},        {KEY_F(1), 0, false, 0, 59},      {KEY_F(10), 0, false, 0, 68},
      {KEY_F(10), 0, true, 0, 113},     {KEY_F(58), 0, false, 0, 113},    {KEY_F(13), 0, false, 0, 84},
      {KEY_F(25), 0, false, 0, 94},     {KEY_F(11), 0, false, -1, -1},    {KEY_F(12), 0, false, -1, -1},
      {KEY_ENTER, 0, false, 13, 0},     {KEY_BACKSPACE, 0, false, 8, 0},  {KEY_BTAB, 0, false, 0, 15},
      {KEY_MOUSE, 0, false, -1, -1},    {-1, U'\r', false, 13, 0},        {-1, 27, false, 27, 0},
      {-1, 127, false, 8, 0},           {-1, U'\t', false, 9, 0},         {-1, U'a', false, 'a', 0},
      {-1, U'è', false, 138, 0},        {-1, U'à', false, 133, 0},        {-1, U'°', false, 248, 0},
      {-1, U'€', false, -1, -1},        {-1, 1, false, -1, -1},
  };
  for (const auto& c : cases) {
    const TerminalKey k = c.curses >= 0 ? key_from_curses(c.curses, c.alt) : key_from_char(c.ch);
    if (c.code < 0) {
      EXPECT_EQ(k.kind, TerminalKey::Kind::none) << c.curses << " " << static_cast<int>(c.ch);
      continue;
    }
    ASSERT_EQ(k.kind, TerminalKey::Kind::key) << c.curses << " " << static_cast<int>(c.ch);
    EXPECT_EQ(k.key.code, c.code) << c.curses << " " << static_cast<int>(c.ch);
    EXPECT_EQ(k.key.scan, c.scan) << c.curses << " " << static_cast<int>(c.ch);
  }
  EXPECT_EQ(key_from_char(3).kind, TerminalKey::Kind::switch_off);  // Ctrl+C
  EXPECT_EQ(key_from_char(26).kind, TerminalKey::Kind::suspend);     // Ctrl+Z
}

// The keys of one read, where an Esc may begin Alt+F1-F10: each read is a
// curses result and code, the reads after the first are what followed at once.
std::string keys_of(const std::vector<TerminalRead>& reads) {
  std::size_t next = 1;
  std::string out;
  keys_of_read(
      reads.at(0), [&] { return next < reads.size() ? reads[next++] : TerminalRead{ERR, 0}; },
      [&](const TerminalKey& k) {
        if (k.kind == TerminalKey::Kind::key) out += std::to_string(k.key.code) + ":" + std::to_string(k.key.scan) + " ";
        if (k.kind == TerminalKey::Kind::switch_off) out += "off ";
      });
  if (next != reads.size()) out += "(unread)";
  return out;
}

TEST(TerminalKeys, EscBeginsAnAltKeyOnlyBeforeAFunctionKey) {
  const TerminalRead esc{OK, 27};
  const struct {
    std::vector<TerminalRead> reads;
    std::string keys;
  } cases[] = {
      {{{OK, 'a'}}, "97:0 "},
      {{{KEY_CODE_YES, KEY_UP}}, "0:72 "},
      {{esc}, "27:0 "},
      {{esc, {KEY_CODE_YES, static_cast<std::uint32_t>(KEY_F(10))}}, "0:113 "},
      {{esc, {KEY_CODE_YES, static_cast<std::uint32_t>(KEY_F(1))}}, "0:104 "},
      {{esc, {KEY_CODE_YES, static_cast<std::uint32_t>(KEY_F(11))}}, "27:0 "},
      {{esc, {KEY_CODE_YES, KEY_UP}}, "27:0 0:72 "},
      {{esc, {OK, 'x'}}, "27:0 120:0 "},
      {{esc, {OK, 3}}, "27:0 off "},
      {{esc, esc, esc}, "27:0 27:0 27:0 "},
      {{esc, esc, {KEY_CODE_YES, static_cast<std::uint32_t>(KEY_F(10))}}, "27:0 0:113 "},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.reads), c.keys);
}

TEST(TerminalKeys, APasteOfEscsGivesOneKeyEach) {
  const std::vector<TerminalRead> reads(200000, TerminalRead{OK, 27});
  std::size_t keys = 0;
  std::size_t next = 1;
  keys_of_read(reads[0], [&] { return next < reads.size() ? reads[next++] : TerminalRead{ERR, 0}; },
               [&](const TerminalKey& k) { keys += k.kind == TerminalKey::Kind::key && k.key.code == 27; });
  EXPECT_EQ(keys, reads.size());
}

}  // namespace
