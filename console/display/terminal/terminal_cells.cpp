#include "terminal_cells.h"

#include <algorithm>
#include <array>
#include <bit>

#include "console/cp437.h"
#include "console/picture.h"
#include "console/snapshot.h"
#include "../realtime/cursor_shape.h"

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

bool reaches_right_edge(std::uint8_t code) {
  if (code < 0xB0 || code > 0xDF) return false;
  for (unsigned char row : glyph(code))
    if (row & 1) return true;
  return false;
}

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
        // Lines and blocks that reach the cell's right edge run on through
        // the second half; letters and vertical lines do not.
        if (!reaches_right_edge(cell.ch)) tc.ch = U' ';
        t.at(top + r, left + 2 * c + 1) = tc;
      }
    }
  const std::uint8_t lines = realtime::cursor_lines(s.cursor_start, s.cursor_end);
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

void compose_half_blocks(const MachineState& s, TermScreen& t) {
  const auto colours = graphics_colours(s);
  const int top = (t.rows - kGraphicsHeight / 2) / 2, left = (t.cols - kGraphicsWidth) / 2;
  for (int r = 0; r < kGraphicsHeight / 2; ++r)
    for (int x = 0; x < kGraphicsWidth; ++x) {
      const std::uint8_t up = colours[pixel_value(s.graphics, x, 2 * r)],
                         down = colours[pixel_value(s.graphics, x, 2 * r + 1)];
      t.at(top + r, left + x) = up == down ? TermCell{U' ', up, up, false} : TermCell{U'\u2580', up, down, false};
    }
}

// Cells of 2 x 2 quadrants from a grid of colours twice the cells' size.
template <class QuadrantColour>
void compose_quadrant_cells(TermScreen& t, int cell_cols, int cell_rows, QuadrantColour quadrant) {
  const int top = (t.rows - cell_rows) / 2, left = (t.cols - cell_cols) / 2;
  for (int r = 0; r < cell_rows; ++r)
    for (int c = 0; c < cell_cols; ++c) {
      std::uint8_t px[4];
      for (int i = 0; i < 4; ++i) px[i] = quadrant(2 * c + (i & 1), 2 * r + (i >> 1));
      // Two colours a cell: the most frequent as background, the next as
      // foreground; a rare third takes the nearer of the two.
      int count[16] = {};
      for (auto p : px) ++count[p];
      std::uint8_t bg = px[0];
      for (auto p : px)
        if (count[p] > count[bg]) bg = p;
      std::uint8_t fg = bg;
      for (auto p : px)
        if (p != bg && (fg == bg || count[p] > count[fg])) fg = p;
      int mask = 0;
      for (int i = 0; i < 4; ++i)
        if (px[i] != bg && (px[i] == fg || distance(px[i], fg) < distance(px[i], bg))) mask |= 1 << i;
      t.at(top + r, left + c) = mask == 0 ? TermCell{U' ', bg, bg, false} : TermCell{quadrant_character(mask), fg, bg, false};
    }
}

void compose_quadrants(const MachineState& s, TermScreen& t) {
  const auto colours = graphics_colours(s);
  compose_quadrant_cells(t, kGraphicsWidth / 2, kGraphicsHeight / 4,
                         [&](int x, int y) { return colours[pixel_value(s.graphics, x, y)]; });
}

// 80 x 25: a cell per half of an 8 x 8 character cell, a quadrant per
// 2 x 4 pixels. A quadrant shows its rarest pixel value, so that a line
// or the one-pixel cursor stays in view; the characters printed show as
// characters, two cells each, as on a 40-column screen.
void compose_coarse(const MachineState& s, TermScreen& t) {
  const auto colours = graphics_colours(s);
  compose_quadrant_cells(t, 2 * kGraphicsColumns, kTextRows, [&](int qx, int qy) {
    int count[4] = {};
    for (int y = 4 * qy; y < 4 * qy + 4; ++y)
      for (int x = 2 * qx; x < 2 * qx + 2; ++x) ++count[pixel_value(s.graphics, x, y)];
    int rarest = -1;
    for (int v = 3; v >= 0; --v)  // on a tie the background gives way
      if (count[v] && (rarest < 0 || count[v] < count[rarest])) rarest = v;
    return colours[rarest];
  });
  const int top = (t.rows - kTextRows) / 2, left = (t.cols - 2 * kGraphicsColumns) / 2;
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kGraphicsColumns; ++c) {
      if (!s.glyph_intact[r][c]) continue;
      const Cell cell = s.graphics_text[r][c];
      TermCell tc{cell_character(cell.ch), colours[cell.attr & 3], colours[0], false};
      t.at(top + r, left + 2 * c) = tc;
      if (!reaches_right_edge(cell.ch)) tc.ch = U' ';
      t.at(top + r, left + 2 * c + 1) = tc;
    }
}
}  // namespace

char32_t cell_character(std::uint8_t code) { return code == 0 ? U' ' : cp437::to_unicode(code); }

char32_t quadrant_character(int mask) {
  static constexpr char32_t kBlocks[16] = {U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                           U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                           U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
  return kBlocks[mask & 15];
}

GraphicsDetail graphics_detail(int cols, int rows) {
  if (cols >= kGraphicsWidth && rows >= kGraphicsHeight / 2) return GraphicsDetail::half_blocks;
  if (cols >= kGraphicsWidth / 2 && rows >= kGraphicsHeight / 4) return GraphicsDetail::quadrants;
  if (cols >= 2 * kGraphicsColumns && rows >= kTextRows) return GraphicsDetail::coarse;
  return GraphicsDetail::too_small;
}

TermScreen compose(const MachineState& s, int cols, int rows) {
  TermScreen t;
  t.cols = std::max(cols, 1);
  t.rows = std::max(rows, 1);
  t.cells.assign(static_cast<std::size_t>(t.cols) * t.rows, TermCell{U' ', 7, 0, false});
  const std::string size = std::to_string(cols) + " \u00D7 " + std::to_string(rows);
  if (s.mode == VideoMode::graphics) {
    switch (graphics_detail(cols, rows)) {
      case GraphicsDetail::half_blocks: compose_half_blocks(s, t); break;
      case GraphicsDetail::quadrants: compose_quadrants(s, t); break;
      case GraphicsDetail::coarse: compose_coarse(s, t); break;
      case GraphicsDetail::too_small: break;
    }
    if (graphics_detail(cols, rows) != GraphicsDetail::too_small) return t;
  }
  if (cols < 80 || rows < kTextRows) {
    put_message(t, {"Il terminale deve avere almeno 80 \u00D7 25 caratteri", "(ora " + size + ")."});
    return t;
  }
  compose_text(s, t);
  return t;
}

}  // namespace console::terminal
