#include "terminal_cells.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "shared/cursor_shape.h"
#include "console/cp437.h"
#include "console/picture.h"
#include "console/snapshot.h"
#include "private/glyph_state.h"

namespace console::terminal {

namespace {
std::array<std::uint8_t, 4> graphics_colours(const MachineState& s) {
  const auto c = pixel_colours(s);
  return {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2]),
          static_cast<std::uint8_t>(c[3])};
}

int distance(std::uint8_t a, std::uint8_t b) {
  const Rgb x = cga_colour(a), y = cga_colour(b);
  const int dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
  return dr * dr + dg * dg + db * db;
}

bool line_character(std::uint8_t code) { return code >= 0xB0 && code <= 0xDF; }

// Lines and blocks that reach the cell's right (or bottom) edge run on into
// the next cell of a wider (or taller) character; letters do not.
bool reaches_right_edge(std::uint8_t code) {
  if (!line_character(code)) return false;
  for (unsigned char row : glyph(code))
    if (row & 1) return true;
  return false;
}
bool reaches_bottom_edge(std::uint8_t code) { return line_character(code) && glyph(code)[7] != 0; }

void put_message(TermScreen& t, const std::vector<std::string>& lines) {
  t.message.clear();
  for (const auto& l : lines) t.message += l + "\n";
  const int top = std::max(0, (t.rows - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < t.rows; ++i) {
    std::u32string text;
    const std::string& s = lines[i];
    for (std::size_t k = 0; k < s.size();) text.push_back(cp437::decode_utf8(s, k));
    const int left = std::max(0, (t.cols - static_cast<int>(text.size())) / 2);
    for (std::size_t c = 0; c < text.size() && left + static_cast<int>(c) < t.cols; ++c)
      t.at(top + static_cast<int>(i), left + static_cast<int>(c)) = TermCell{text[c], 7, 0, false};
  }
}

void compose_text(const MachineState& s, TermScreen& t) {
  const int cols = s.columns == 40 ? 40 : 80;
  const int width = 80;  // a 40-column screen shows each character doubled in width
  const int top = (t.rows - kTextRows) / 2, left = (t.cols - width) / 2;
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < cols; ++c) {
      const Cell cell = s.text[r][c];
      TermCell tc{cell_character(cell.ch), static_cast<std::uint8_t>(cell.attr & 15),
                  static_cast<std::uint8_t>((cell.attr >> 4) & 7), (cell.attr & 0x80) != 0};
      if (cols == 80) {
        t.at(top + r, left + c) = tc;
      } else {
        t.at(top + r, left + 2 * c) = tc;
        if (!reaches_right_edge(cell.ch)) tc.ch = U' ';
        t.at(top + r, left + 2 * c + 1) = tc;
      }
    }
  const std::uint8_t lines = shared::cursor_lines(s.cursor_start, s.cursor_end);
  if (s.cursor_visible && lines) {
    t.cursor_shown = true;
    const int row = std::clamp<int>(s.cursor_row, 1, kTextRows) - 1;
    const int col = std::clamp<int>(s.cursor_col, 1, cols) - 1;
    t.cursor_row = top + row;
    t.cursor_col = left + (cols == 80 ? col : 2 * col);
    // The adapter's usual underline is lines 6-7 (or 7); anything taller is a block.
    t.cursor_block = std::popcount(lines) >= 4;
  }
}

}  // namespace

// Each cell two colours in a grid of `symbols`' parts. A value that is rare
// in the cell wins a tie in a part, so a line or the cursor crossing a part
// is kept, whichever its value.
void paint_picture(const MachineState& s, TermScreen& t, const CellRect& area, CellSymbols symbols) {
  const auto colours = graphics_colours(s);
  const int across = 2, down = symbols == CellSymbols::quadrant ? 2 : symbols == CellSymbols::sextant ? 3 : 4;
  const int parts = across * down;
  // Pixels [p0, p1) of part q of `count` across the screen: those whose
  // middle it covers, or the one under its own middle when it is smaller.
  auto span = [](int q, int count, int pixels, int& p0, int& p1) {
    p0 = (2 * q * pixels + count - 1) / (2 * count);
    p1 = (2 * (q + 1) * pixels + count - 1) / (2 * count);
    if (p1 <= p0) {
      p0 = (2 * q + 1) * pixels / (2 * count);
      p1 = p0 + 1;
    }
  };
  for (int r = 0; r < area.rows; ++r)
    for (int c = 0; c < area.cols; ++c) {
      int part_count[8][4] = {};
      int in_cell[4] = {};
      for (int i = 0; i < parts; ++i) {
        int x0, x1, y0, y1;
        span(across * c + i % across, across * area.cols, kGraphicsWidth, x0, x1);
        span(down * r + i / across, down * area.rows, kGraphicsHeight, y0, y1);
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) ++part_count[i][pixel_value(s.graphics, x, y)];
        for (int v = 0; v < 4; ++v) in_cell[v] += part_count[i][v];
      }
      std::uint8_t px[8];
      for (int i = 0; i < parts; ++i) {
        const int* count = part_count[i];
        int rarest = -1;
        for (int v = 3; v >= 0; --v)  // on a tie in the cell too the background gives way
          if (count[v] && (rarest < 0 || count[v] < count[rarest] ||
                           (count[v] == count[rarest] && in_cell[v] < in_cell[rarest])))
            rarest = v;
        px[i] = colours[rarest];
      }
      // Two colours a cell: the one of most parts as background, the next as
      // foreground, the one of fewer pixels first; a rare third takes the
      // nearer of the two.
      int parts_of[16] = {}, pixels_of[16] = {};
      for (int i = 0; i < parts; ++i) ++parts_of[px[i]];
      for (int v = 0; v < 4; ++v) pixels_of[colours[v]] += in_cell[v];
      auto more = [&](std::uint8_t a, std::uint8_t b) {
        return parts_of[a] > parts_of[b] || (parts_of[a] == parts_of[b] && pixels_of[a] < pixels_of[b]);
      };
      std::uint8_t bg = px[0];
      for (int i = 0; i < parts; ++i)
        if (parts_of[px[i]] > parts_of[bg] || (parts_of[px[i]] == parts_of[bg] && pixels_of[px[i]] > pixels_of[bg]))
          bg = px[i];
      std::uint8_t fg = bg;
      for (int i = 0; i < parts; ++i)
        if (px[i] != bg && (fg == bg || more(px[i], fg))) fg = px[i];
      int mask = 0;
      for (int i = 0; i < parts; ++i)
        if (px[i] != bg && (px[i] == fg || distance(px[i], fg) < distance(px[i], bg))) mask |= 1 << i;
      t.at(area.row + r, area.col + c) =
          mask == 0 ? TermCell{U' ', bg, bg, false} : TermCell{block_character(symbols, mask), fg, bg, false};
    }
}

namespace {

// The characters printed on the graphics screen, as characters over the
// picture in `area`.
void compose_letters(const MachineState& s, TermScreen& t, const CellRect& area) {
  const auto colours = graphics_colours(s);
  // Each character cell of the screen is `wide` x `high` terminal cells: the
  // character in the first, lines running on through the rest.
  const int wide = area.cols / kGraphicsColumns, high = area.rows / kTextRows;
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kGraphicsColumns; ++c) {
      if (s.glyph_intact[r][c] == detail::glyph_lost) continue;
      const Cell cell = s.graphics_text[r][c];
      const bool right = reaches_right_edge(cell.ch), down = reaches_bottom_edge(cell.ch);
      for (int dy = 0; dy < high; ++dy)
        for (int dx = 0; dx < wide; ++dx) {
          const bool shown = (dx == 0 || right) && (dy == 0 || down);
          t.at(area.row + r * high + dy, area.col + c * wide + dx) =
              TermCell{shown ? cell_character(cell.ch) : U' ', colours[cell.attr & 3], colours[0], false};
        }
    }
}

void compose_image_area(const MachineState& s, TermScreen& t, const CellRect& image) {
  const std::uint8_t background = graphics_colours(s)[0];
  for (int r = image.row; r < image.row + image.rows && r < t.rows; ++r)
    for (int c = image.col; c < image.col + image.cols && c < t.cols; ++c) t.at(r, c) = TermCell{U' ', background, background, false};
  t.image = image;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001B3ull; }

// A sum of each machine row as it shows, to see which rows changed.
std::vector<std::uint64_t> row_sums(const MachineState& s) {
  std::vector<std::uint64_t> sums(kTextRows);
  for (int r = 0; r < kTextRows; ++r) {
    std::uint64_t h = mix(0xCBF29CE484222325ull, static_cast<std::uint64_t>(s.mode));
    if (s.mode == VideoMode::graphics) {
      for (int y = 8 * r; y < 8 * r + 8; ++y)
        for (int x = 0; x < kGraphicsWidth; x += 4) h = mix(h, s.graphics[(y & 1) * 8192 + (y >> 1) * 80 + x / 4]);
    } else {
      for (int c = 0; c < kMaxColumns; ++c) h = mix(h, s.text[r][c].ch | (s.text[r][c].attr << 8));
    }
    sums[static_cast<std::size_t>(r)] = h;
  }
  return sums;
}

bool last_row_holds_something(const MachineState& s) {
  if (s.mode == VideoMode::graphics) {
    for (int y = kGraphicsHeight - 8; y < kGraphicsHeight; ++y)
      for (int x = 0; x < kGraphicsWidth; ++x)
        if (pixel_value(s.graphics, x, y) != 0) return true;
    return false;
  }
  const int cols = s.columns == 40 ? 40 : 80;
  for (int c = 0; c < cols; ++c) {
    const std::uint8_t ch = s.text[kTextRows - 1][c].ch;
    if (ch != 0 && ch != ' ' && ch != 255) return true;
  }
  return false;
}
}  // namespace

// The screen in a terminal of at least 80 x 25.
void TerminalView::compose_screen(const MachineState& s, TermScreen& t) {
  if (s.mode == VideoMode::graphics) {
    const CellRect area = graphics_cells(t.cols, t.rows, cell_aspect_);
    paint_picture(s, t, area, symbols_);
    compose_letters(s, t, area);
  } else {
    compose_text(s, t);
  }
}

char32_t cell_character(std::uint8_t code) { return code == 0 ? U' ' : cp437::to_unicode(code); }

char32_t quadrant_character(int mask) {
  static constexpr char32_t kBlocks[16] = {U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                           U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                           U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
  return kBlocks[mask & 15];
}

char32_t sextant_character(int mask) {
  mask &= 63;
  // The block of sextants leaves out those that are older characters.
  switch (mask) {
    case 0: return U' ';
    case 21: return U'\u258C';
    case 42: return U'\u2590';
    case 63: return U'\u2588';
    default: return static_cast<char32_t>(0x1FB00 + mask - 1 - (mask > 21) - (mask > 42));
  }
}

char32_t braille_character(int mask) {
  // Parts row by row to the dots' numbering, down the left column first.
  static constexpr int kDot[8] = {0, 3, 1, 4, 2, 5, 6, 7};
  int dots = 0;
  for (int i = 0; i < 8; ++i)
    if (mask >> i & 1) dots |= 1 << kDot[i];
  return dots == 0 ? U' ' : static_cast<char32_t>(0x2800 + dots);
}

char32_t block_character(CellSymbols symbols, int mask) {
  switch (symbols) {
    case CellSymbols::sextant: return sextant_character(mask);
    case CellSymbols::braille: return braille_character(mask);
    default: return quadrant_character(mask);
  }
}

CellRect graphics_cells(int cols, int rows, double cell_aspect) {
  // A 4:3 picture is this many times as wide as high in cells.
  const double wanted = 4.0 / 3.0 * cell_aspect;
  int best_w = 2 * kGraphicsColumns, best_h = kTextRows;
  for (int high = 1; high * kTextRows <= rows; ++high)
    for (int wide = 2; wide * kGraphicsColumns <= cols; ++wide) {
      const int w = wide * kGraphicsColumns, h = high * kTextRows;
      const double off = std::abs(std::log(static_cast<double>(w) / h / wanted));
      if (off <= std::log(1.25) && w * h > best_w * best_h) {
        best_w = w;
        best_h = h;
      }
    }
  return CellRect{(rows - best_h) / 2, (cols - best_w) / 2, best_h, best_w};
}

void TerminalView::follow_changes(const MachineState& s) {
  std::vector<std::uint64_t> sums = row_sums(s);
  const bool first = row_sums_.size() != sums.size();
  auto changed = [&](int row) { return first || sums[static_cast<std::size_t>(row - 1)] != row_sums_[static_cast<std::size_t>(row - 1)]; };
  const bool cursor = s.mode != VideoMode::graphics && s.cursor_visible &&
                      shared::cursor_lines(s.cursor_start, s.cursor_end) != 0;
  if (cursor && s.cursor_row == kTextRows)
    top_ = 1;
  else if (cursor && s.cursor_row <= 1)
    top_ = 0;
  else if (changed(1))
    top_ = 0;  // a new page, or its first line: the top
  else if (changed(kTextRows))
    top_ = 1;
  row_sums_ = std::move(sums);
}

TermScreen TerminalView::compose(const MachineState& s, int cols, int rows, double seconds, const CellRect& image) {
  TermScreen t;
  t.cols = std::max(cols, 1);
  t.rows = std::max(rows, 1);
  t.cells.assign(static_cast<std::size_t>(t.cols) * t.rows, TermCell{U' ', 7, 0, false});
  if (cols < kMinColumns || rows < kMinRows) {
    put_message(t, {"The terminal needs at least 80 \u00D7 24 characters",
                    "(it has " + std::to_string(cols) + " \u00D7 " + std::to_string(rows) + ")."});
    return t;
  }
  if (s.mode == VideoMode::graphics && image.rows > 0 && image.cols > 0) {
    compose_image_area(s, t, image);
    return t;
  }
  if (rows >= kTextRows) {
    compose_screen(s, t);
    return t;
  }
  // 24 rows: the screen is composed whole and shown from row top_ + 1.
  follow_changes(s);
  TermScreen whole;
  whole.cols = t.cols;
  whole.rows = kTextRows;
  whole.cells.assign(static_cast<std::size_t>(whole.cols) * whole.rows, TermCell{U' ', 7, 0, false});
  compose_screen(s, whole);
  std::copy(whole.cells.begin() + static_cast<std::ptrdiff_t>(top_) * whole.cols,
            whole.cells.begin() + static_cast<std::ptrdiff_t>(top_ + t.rows) * whole.cols, t.cells.begin());
  t.cursor_block = whole.cursor_block;
  t.cursor_col = whole.cursor_col;
  t.cursor_row = whole.cursor_row - top_;
  t.cursor_shown = whole.cursor_shown && t.cursor_row >= 0 && t.cursor_row < t.rows;
  if (top_ == 0 && !noted_ && last_row_holds_something(s)) {
    noted_ = true;
    note_until_ = seconds + kNoteSeconds;
  }
  if (note_until_ > 0 && seconds >= note_until_) note_until_ = 0;
  if (note_until_ > 0) {
    const std::string note = kNote;
    const int left = std::max(0, (t.cols - static_cast<int>(note.size())) / 2);
    for (std::size_t i = 0; i < note.size() && left + static_cast<int>(i) < t.cols; ++i)
      t.at(t.rows - 1, left + static_cast<int>(i)) = TermCell{static_cast<char32_t>(note[i]), 0, 7, false};
    if (t.cursor_row == t.rows - 1) t.cursor_shown = false;
  }
  return t;
}

MonoLook mono_look(const TermCell& cell, std::uint8_t page_background) {
  MonoLook look;
  const bool lit_fg = cell.fg != page_background, lit_bg = cell.bg != page_background;
  // On a lit background the letter shows dark, whatever its colour.
  look.hidden = cell.ch != U' ' && (cell.fg == cell.bg || (!lit_fg && !lit_bg));
  look.reverse = lit_bg;
  look.bold = (cell.fg & 8) != 0 && !look.hidden;
  look.underline = (cell.fg & 7) == 1 && cell.bg == 0 && !look.hidden;
  return look;
}

std::uint8_t page_background(const TermScreen& t) {
  std::array<int, 16> count{};
  for (const TermCell& c : t.cells) ++count[c.bg & 15];
  return static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

TermScreen compose(const MachineState& state, int cols, int rows, CellSymbols symbols) {
  return TerminalView(2.0, symbols).compose(state, cols, rows);
}

}  // namespace console::terminal
