/*
 * Keeps the machine's screen in its state, as text cells or as a bitmap with four pixels to a
 * byte. Printed text becomes code page 437 codes, then cells; in graphics mode a cell is only
 * noted in graphics_text and marked as waiting, and its pixels are drawn when they are read,
 * scrolled or partly overdrawn. Anything that reads the bitmap directly must therefore call
 * flush_glyphs first. last_run_ can hold back a whole print as well, so it is applied before the
 * noted cells are read or changed. Callers count rows and columns from 1, the arrays from 0.
 */
#include "console/screen.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cstring>

#include "console/cp437.h"
#include "console/failure.h"
#include "console/machine.h"
#include "console/picture.h"
#include "console/snapshot.h"
#include "private/glyph_state.h"

namespace console {
namespace {

// Foreground 16 to 31 sets bit 7, and only the low three bits of the background are kept:
// foreground 20 on background 1 gives 0x80 | 0x10 | 0x04 = 0x94.
constexpr std::uint8_t make_attr(int fg, int bg) {
  return static_cast<std::uint8_t>(((fg & 16) ? 0x80 : 0) | ((bg & 7) << 4) | (fg & 15));
}

// Each glyph row of 8 bits spread to 8 two-bit pixels of colour 3.
constexpr std::array<std::uint16_t, 256> kSpread = [] {
  std::array<std::uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    std::uint16_t v = 0;
    // The leftmost pixel goes to the top two bits: 0x81 sets 3 << 14 and 3 << 0, giving 0xC003.
    for (int bit = 0; bit < 8; ++bit)
      if (b & (0x80 >> bit)) v = static_cast<std::uint16_t>(v | (3 << (14 - 2 * bit)));
    t[b] = v;
  }
  return t;
}();

// ANDed with a spread row, the mask leaves its colour in the lit pixels and 0 in the others:
// 0xC003 & 0xAAAA is 0x8002, two pixels of colour 2.
constexpr std::uint16_t kColourMask[4] = {0x0000, 0x5555, 0xAAAA, 0xFFFF};

}  // namespace

namespace {
// ORs all bytes together, eight at a time, so one byte of 0x80 or more leaves a top bit set in the
// result. The last bytes fall in the lowest byte, which the mask covers too. Empty text counts as
// ASCII.
bool all_ascii(std::string_view text) {
  std::uint64_t bits = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    bits |= word;
  }
  for (; i < text.size(); ++i) bits |= static_cast<unsigned char>(text[i]);
  return (bits & 0x8080808080808080ULL) == 0;
}
}  // namespace

Screen::Screen(Machine& machine) : machine_(machine) {}

// Const although it changes the state, so that readers such as cell_at and point can catch up
// first.
inline void Screen::apply_pending_run() const {
  if (last_run_.pending()) [[unlikely]]
    last_run_.apply(st());
}

VideoMode Screen::mode() const { return st().mode; }
int Screen::columns() const { return st().columns; }

void Screen::set_mode(VideoMode mode) {
  auto& s = st();
  // Asking for the mode already in use keeps the picture and the cursor.
  if (s.mode == mode) return;
  // The held run belongs to the old mode, so it must reach the state before the mode changes.
  apply_pending_run();
  s.mode = mode;
  ++s.graphics_text_epoch;  // a run remembered in graphics mode is gone
  s.columns = mode == VideoMode::text80 ? 80 : 40;
  // Comes last, because clear looks at the new mode to choose which memory to blank.
  clear();
}

// In graphics mode the two numbers are a background and a palette, with their own ranges: (1, 0)
// is then background 1 and palette 0, not blue on black.
void Screen::color(int foreground, int background) {
  auto& s = st();
  if (s.mode == VideoMode::graphics) {
    graphics_color(foreground, background);
    return;
  }
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    machine_.fail(error::illegal_function_call, "colour");
  s.foreground = static_cast<std::uint8_t>(foreground);
  s.background = static_cast<std::uint8_t>(background);
}

void Screen::color(int foreground) {
  if (foreground < 0 || foreground > 31) machine_.fail(error::illegal_function_call, "colour");
  st().foreground = static_cast<std::uint8_t>(foreground);
}

void Screen::border(int colour) {
  if (colour < 0 || colour > 15) machine_.fail(error::illegal_function_call, "border");
  st().border = static_cast<std::uint8_t>(colour);
  touched();
}

void Screen::graphics_color(int background, int palette) {
  if (background < 0 || background > 15 || palette < 0 || palette > 1)
    machine_.fail(error::illegal_function_call, "colour");
  st().graphics_background = static_cast<std::uint8_t>(background);
  st().palette = static_cast<std::uint8_t>(palette);
  touched();
}

int Screen::foreground() const { return st().foreground; }
int Screen::background() const { return st().background; }

// The graphics screen no longer shows what was printed on it.
void Screen::forget_printed_text() {
  auto& s = st();
  // Dropped and not applied, since the callers replace the whole bitmap and the held text would
  // have no place on it.
  last_run_.drop_pending();
  for (auto& row : s.graphics_text)
    for (auto& cell : row) cell = Cell{0x20, 0};
  // With every cell lost, put_glyph_cell draws even a blank that matches the blank noted here;
  // otherwise it could skip a cell whose pixels show something else.
  std::memset(s.glyph_intact, detail::glyph_lost, sizeof s.glyph_intact);
  s.glyphs_pending = 0;
  ++s.graphics_text_epoch;
}

void Screen::clear() {
  auto& s = st();
  if (s.mode == VideoMode::graphics) {
    std::memset(s.graphics, 0, sizeof s.graphics);
    forget_printed_text();
  } else {
    // Text blanks take the current colours, so a colour set before clear fills the page; the
    // graphics bitmap is filled with colour 0 instead.
    const Cell blank{0x20, make_attr(s.foreground, s.background)};
    for (auto& row : s.text)
      for (auto& cell : row) cell = blank;
  }
  s.cursor_row = 1;
  s.cursor_col = 1;
  touched();
}

// Since the column must lie within the row, this also cancels a wrap that was waiting.
void Screen::locate(int row, int col) {
  auto& s = st();
  if (row < 1 || row > kTextRows || col < 1 || col > s.columns)
    machine_.fail(error::illegal_function_call, "position " + std::to_string(row) + "," + std::to_string(col));
  s.cursor_row = static_cast<std::int16_t>(row);
  s.cursor_col = static_cast<std::int16_t>(col);
  touched();
}

void Screen::show_cursor(bool visible) {
  st().cursor_visible = visible ? 1 : 0;
  touched();
}

void Screen::cursor_shape(int start_line, int end_line) {
  st().cursor_start = static_cast<std::uint8_t>(std::clamp(start_line, 0, 31));
  st().cursor_end = static_cast<std::uint8_t>(std::clamp(end_line, 0, 31));
  touched();
}

// A stored column past the last means that the row is full and the wrap waits for the next code.
// It is reported as already done: at 80 columns, row 5 with column 81 reads as row 6, column 1.
// From row 24 down, the row stays and col gives the last column.
int Screen::row() const {
  auto& s = st();
  if (s.cursor_col > s.columns && s.cursor_row < 24) return s.cursor_row + 1;
  return s.cursor_row;
}

int Screen::col() const {
  auto& s = st();
  if (s.cursor_col > s.columns) return s.cursor_row < 24 ? 1 : s.columns;
  return s.cursor_col;
}

// Moves rows 2 to 24 up and blanks row 24; the rows below 24 keep their contents. The cursor is
// left to the caller.
void Screen::scroll_up() {
  auto& s = st();
  if (s.mode == VideoMode::graphics) {
    // The move copies pixels and then resets the marks, so a glyph still waiting here would never
    // be drawn.
    flush_glyphs();
    // Rows of text cells 2-24 move up one cell (8 pixel lines).
    for (int y = 0; y < 23 * 8; ++y)
      for (int xb = 0; xb < 80; ++xb) s.graphics[pixel_offset(xb * 4, y)] = s.graphics[pixel_offset(xb * 4, y + 8)];
    for (int y = 23 * 8; y < 24 * 8; ++y)
      for (int xb = 0; xb < 80; ++xb) s.graphics[pixel_offset(xb * 4, y)] = 0;
    // The noted codes move with the pixels, so cell_at finds the text in its new row.
    std::memmove(&s.graphics_text[0], &s.graphics_text[1], sizeof(s.graphics_text[0]) * 23);
    for (auto& cell : s.graphics_text[23]) cell = Cell{0x20, 0};
    std::memset(s.glyph_intact, detail::glyph_lost, sizeof s.glyph_intact);
    ++s.graphics_text_epoch;
  } else {
    std::memmove(&s.text[0], &s.text[1], sizeof(s.text[0]) * 23);
    const Cell blank{0x20, make_attr(s.foreground, s.background)};
    for (auto& cell : s.text[23]) cell = blank;
  }
}

// From row 24 or below, the page scrolls and the cursor goes to row 24, so leaving row 25 also
// lands on 24.
void Screen::line_end() {
  auto& s = st();
  if (s.cursor_row >= 24) {
    scroll_up();
    s.cursor_row = 24;
  } else {
    ++s.cursor_row;
  }
  s.cursor_col = 1;
  touched();
}

// Takes code and colour from the noted cell and overwrites all 8 by 8 pixels, unlit ones with 0.
// Callers apply the held run first, or the noted cell may be out of date.
void Screen::draw_glyph(int row, int col) const {
  auto& s = st();
  const Cell shadow = s.graphics_text[row - 1][col - 1];
  s.glyph_intact[row - 1][col - 1] = detail::glyph_drawn;
  const auto& g = glyph(shadow.ch);
  const int x = (col - 1) * 8;
  const int y0 = (row - 1) * 8;
  for (int r = 0; r < 8; ++r) {
    const std::uint16_t bits = kSpread[g[r]] & kColourMask[shadow.attr & 3];
    std::uint8_t* p = s.graphics + pixel_offset(x, y0 + r);
    // Eight pixels fill two whole bytes, the left four in the first, so no neighbouring pixel has
    // to be kept.
    p[0] = static_cast<std::uint8_t>(bits >> 8);
    p[1] = static_cast<std::uint8_t>(bits & 0xFF);
  }
}

void Screen::flush_glyphs() const {
  auto& s = st();
  if (!s.glyphs_pending) return;
  // Applied before the flag is cleared and the search begins, so that cells it marks are drawn in
  // this pass.
  apply_pending_run();
  s.glyphs_pending = 0;
  const std::uint8_t* first = &s.glyph_intact[0][0];
  const std::size_t cells = sizeof s.glyph_intact;
  const std::uint8_t* p = first;
  while ((p = static_cast<const std::uint8_t*>(std::memchr(p, detail::glyph_pending, cells - (p - first)))) != nullptr) {
    const auto i = static_cast<int>(p - first);
    // Turns the flat index into a position counted from 1: with 40 columns, index 85 is row 3,
    // column 6.
    draw_glyph(i / kGraphicsColumns + 1, i % kGraphicsColumns + 1);
    ++p;
  }
}

void Screen::put_glyph_cell(int row, int col, std::uint8_t code) {
  apply_pending_run();
  auto& s = st();
  Cell& shadow = s.graphics_text[row - 1][col - 1];
  const std::uint8_t colour = s.graphics_text_colour & 3;
  std::uint8_t& intact = s.glyph_intact[row - 1][col - 1];
  // A cell that already shows or awaits this code in this colour costs nothing. A lost cell is
  // never skipped, because its pixels may have changed.
  if (intact != detail::glyph_lost && shadow.ch == code && shadow.attr == colour) return;
  shadow = Cell{code, colour};
  intact = detail::glyph_pending;
  s.glyphs_pending = 1;
  ++s.graphics_text_epoch;
}

void Screen::put_code(std::uint8_t code) {
  place_code(code);
  touched();
}

// The wrap happens before the next code, not after the last one, so filling row 24 doesn't scroll
// until more is printed. On the bottom row it returns to column 1 of the same row without
// scrolling.
void Screen::place_code(std::uint8_t code) {
  auto& s = st();
  if (s.cursor_col > s.columns) {  // a wrap is pending
    if (s.cursor_row == kTextRows) {
      s.cursor_col = 1;
    } else {
      line_end();
    }
  }
  if (s.mode == VideoMode::graphics) {
    put_glyph_cell(s.cursor_row, s.cursor_col, code);
  } else {
    s.text[s.cursor_row - 1][s.cursor_col - 1] = Cell{code, make_attr(s.foreground, s.background)};
  }
  ++s.cursor_col;
}

// A run of codes on the current row, the common case of every print.
void Screen::print_run(const std::uint8_t* codes, std::size_t n) {
  auto& s = st();
  while (n > 0) {
    if (s.cursor_col > s.columns) {
      // place_code carries out the wrap and puts one code, after which the row has room for a run
      // again.
      place_code(*codes++);
      --n;
      continue;
    }
    // Five codes from column 78 of 80 find room for 3; the fourth wraps through place_code and the
    // fifth starts a new run at column 2.
    const std::size_t room = static_cast<std::size_t>(s.columns - s.cursor_col + 1);
    const std::size_t k = n < room ? n : room;
    const int row = s.cursor_row, col = s.cursor_col;
    if (s.mode == VideoMode::graphics) {
      // Cells that already show the same glyph are left alone: a status
      // line rewritten for every pixel then costs only its changed digits.
      const std::uint8_t colour = s.graphics_text_colour & 3;
      if (last_run_.print_again(s, row, col, codes, k, colour)) {
        s.cursor_col = static_cast<std::int16_t>(col + static_cast<int>(k));
        codes += k;
        n -= k;
        continue;
      }
      for (std::size_t i = 0; i < k; ++i) put_glyph_cell(row, col + static_cast<int>(i), codes[i]);
      // Comes after the cells are put, because each changed cell raises the epoch.
      last_run_.remember(s, row, col, codes, k, colour);
    } else {
      const std::uint8_t attr = make_attr(s.foreground, s.background);
      Cell* cell = &s.text[row - 1][col - 1];
      for (std::size_t i = 0; i < k; ++i) cell[i] = Cell{codes[i], attr};
    }
    s.cursor_col = static_cast<std::int16_t>(col + static_cast<int>(k));
    codes += k;
    n -= k;
  }
}

void Screen::print_codes(std::string_view cp437) {
  print_run(reinterpret_cast<const std::uint8_t*>(cp437.data()), cp437.size());
  touched();
}


void Screen::print(std::string_view utf8) {
  // ASCII text is its own codes.
  if (all_ascii(utf8)) {
    print_codes(utf8);
  } else {
    print_codes(cp437::from_utf8(utf8));
  }
}

// Text that exactly fills a row leaves no empty line: 80 characters from column 1 of row 5 leave
// the wrap waiting, and line_end moves only to row 6.
void Screen::print_line(std::string_view utf8) {
  print(utf8);
  line_end();
}

void Screen::print_line_at(int row, int col, std::string_view utf8) {
  locate(row, col);
  print_line(utf8);
}

// Returns a reference into the state, so later printing shows through it. In graphics mode the
// attribute is a pixel colour from 0 to 3, and the code stays as printed even after pixels were
// drawn over it.
const Cell& Screen::cell_at(int row, int col) const {
  apply_pending_run();
  auto& s = st();
  if (row < 1 || row > kTextRows || col < 1 || col > s.columns) machine_.fail(error::illegal_function_call);
  if (s.mode == VideoMode::graphics) return s.graphics_text[row - 1][col - 1];
  return s.text[row - 1][col - 1];
}

int Screen::char_at(int row, int col) const { return cell_at(row, col).ch; }
int Screen::attribute_at(int row, int col) const { return cell_at(row, col).attr; }

// A pixel drawn over printed text: the glyph is drawn first if it still
// waits, and the cell no longer counts as showing it.
void Screen::forget_glyph(int x, int y) {
  apply_pending_run();
  auto& s = st();
  std::uint8_t& intact = s.glyph_intact[y >> 3][x >> 3];
  if (intact == detail::glyph_pending) draw_glyph((y >> 3) + 1, (x >> 3) + 1);
  intact = detail::glyph_lost;
  ++s.graphics_text_epoch;
}

// pset_row's four-pixel step needs the first colour in the lowest byte of the word.
static_assert(std::endian::native == std::endian::little);

void Screen::pset_row(int x, int y, const std::uint8_t* colours, int n) {
  // As unsigned, a negative y becomes huge, so one comparison rejects both sides.
  if (static_cast<unsigned>(y) >= kGraphicsHeight) return;
  // Cuts off what lies left of the screen: x = -3 with n = 10 skips three colours and leaves 7
  // from x = 0.
  if (x < 0) {
    colours -= x;
    n += x;
    x = 0;
  }
  n = std::min(n, kGraphicsWidth - x);
  if (n <= 0) return;
  MachineState& s = st();
  // Settled before the pixels are written, or a waiting glyph drawn later would cover them.
  for (int cx = x >> 3; cx <= (x + n - 1) >> 3; ++cx)
    if (s.glyph_intact[y >> 3][cx]) forget_glyph(cx << 3, y);
  std::uint8_t* bytes = s.graphics + pixel_offset(0, y);
  int i = 0;
  // The pixels before the first whole byte, the whole bytes, the rest.
  for (; i < n && ((x + i) & 3) != 0; ++i) {
    std::uint8_t& byte = bytes[(x + i) >> 2];
    const int shift = pixel_shift(x + i);
    byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((colours[i] & 3) << shift));
  }
  // Four colours read as one little-endian word: the multiply moves colour k
  // to bits 30 - 2k, with nothing carried into the top byte.
  for (; i + 4 <= n; i += 4) {
    std::uint32_t word;
    std::memcpy(&word, colours + i, 4);
    // Colours 1, 2, 3, 0 read as 0x00030201, and the top byte becomes 1 << 6 | 2 << 4 | 3 << 2 | 0
    // = 0x6C.
    bytes[(x + i) >> 2] = static_cast<std::uint8_t>(((word & 0x03030303u) * 0x40100401u) >> 24);
  }
  for (; i < n; ++i) {
    std::uint8_t& byte = bytes[(x + i) >> 2];
    const int shift = pixel_shift(x + i);
    byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((colours[i] & 3) << shift));
  }
  touched(s);
}

// Outside the screen the answer is -1. Inside, only the glyph under the pixel is drawn if it
// waits, not the whole page.
int Screen::point(int x, int y) const {
  if (static_cast<unsigned>(x) >= kGraphicsWidth || static_cast<unsigned>(y) >= kGraphicsHeight) return -1;
  apply_pending_run();
  if (st().glyph_intact[y >> 3][x >> 3] == detail::glyph_pending) draw_glyph((y >> 3) + 1, (x >> 3) + 1);
  return pixel_value(st().graphics, x, y);
}

void Screen::rectangle(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int x = x1; x <= x2; ++x) {
    pset(x, y1, colour);
    pset(x, y2, colour);
  }
  for (int y = y1; y <= y2; ++y) {
    pset(x1, y, colour);
    pset(x2, y, colour);
  }
}

// Both corners belong to the block, so equal corners give one pixel. Parts outside the screen are
// stored as colour 0.
PixelBlock Screen::get_block(int x1, int y1, int x2, int y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  PixelBlock b;
  b.width = x2 - x1 + 1;
  b.height = y2 - y1 + 1;
  b.pixels.resize(static_cast<std::size_t>(b.width) * b.height);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      int p = point(x1 + x, y1 + y);
      b.pixels[static_cast<std::size_t>(y) * b.width + x] = static_cast<std::uint8_t>(p < 0 ? 0 : p);
    }
  return b;
}

void Screen::put_block(int x, int y, const PixelBlock& block) {
  for (int r = 0; r < block.height; ++r)
    for (int c = 0; c < block.width; ++c) pset(x + c, y + r, block.pixels[static_cast<std::size_t>(r) * block.width + c]);
}

GraphicsBuffer Screen::graphics_page() const {
  flush_glyphs();
  GraphicsBuffer page;
  std::memcpy(page.data(), st().graphics, page.size());
  return page;
}

// The cursor stays where it was, but cell_at finds blanks from here on, as the new picture carries
// no text.
void Screen::set_graphics_page(const GraphicsBuffer& page) {
  std::memcpy(st().graphics, page.data(), page.size());
  forget_printed_text();
  touched();
}

}  // namespace console
