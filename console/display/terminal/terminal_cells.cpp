#include "terminal_cells.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <unordered_map>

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

namespace {

// Pixels [p0, p1) of part q of `count` across `pixels`: those whose middle
// it covers, or the one under its own middle when it is smaller.
void part_span(int q, int count, int pixels, int& p0, int& p1) {
  p0 = (2 * q * pixels + count - 1) / (2 * count);
  p1 = (2 * (q + 1) * pixels + count - 1) / (2 * count);
  if (p1 <= p0) {
    p0 = (2 * q + 1) * pixels / (2 * count);
    p1 = p0 + 1;
  }
}

// How many pixels of each value lie under each part of one terminal cell.
struct PartCounts {
  int parts = 0;
  int part[8][4] = {};
  int cell[4] = {};
};

PartCounts count_parts(const MachineState& s, const CellRect& area, int r, int c, int down) {
  constexpr int across = 2;
  PartCounts k;
  k.parts = across * down;
  for (int i = 0; i < k.parts; ++i) {
    int x0, x1, y0, y1;
    part_span(across * c + i % across, across * area.cols, kGraphicsWidth, x0, x1);
    part_span(down * r + i / across, down * area.rows, kGraphicsHeight, y0, y1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) ++k.part[i][pixel_value(s.graphics, x, y)];
    for (int v = 0; v < 4; ++v) k.cell[v] += k.part[i][v];
  }
  return k;
}

// The value a part shows: the rarest under it, so a line or the cursor
// crossing it is kept, whichever its value; on a tie the one rarer in the
// whole cell, and then the background gives way.
int rarest_value(const int count[4], const int in_cell[4]) {
  int rarest = -1;
  for (int v = 3; v >= 0; --v)
    if (count[v] && (rarest < 0 || count[v] < count[rarest] ||
                     (count[v] == count[rarest] && in_cell[v] < in_cell[rarest])))
      rarest = v;
  return rarest;
}

// Two colours a cell: the one of most parts as background, the next as
// foreground, the one of fewer pixels first; a rare third takes the nearer
// of the two.
TermCell two_colour_cell(const std::uint8_t* px, int parts, const int pixels_by_colour[16], CellSymbols symbols) {
  int parts_of[16] = {};
  for (int i = 0; i < parts; ++i) ++parts_of[px[i]];
  std::uint8_t bg = px[0];
  for (int i = 0; i < parts; ++i)
    if (parts_of[px[i]] > parts_of[bg] ||
        (parts_of[px[i]] == parts_of[bg] && pixels_by_colour[px[i]] > pixels_by_colour[bg]))
      bg = px[i];
  auto more = [&](std::uint8_t a, std::uint8_t b) {
    return parts_of[a] > parts_of[b] || (parts_of[a] == parts_of[b] && pixels_by_colour[a] < pixels_by_colour[b]);
  };
  std::uint8_t fg = bg;
  for (int i = 0; i < parts; ++i)
    if (px[i] != bg && (fg == bg || more(px[i], fg))) fg = px[i];
  int mask = 0;
  for (int i = 0; i < parts; ++i)
    if (px[i] != bg && (px[i] == fg || distance(px[i], fg) < distance(px[i], bg))) mask |= 1 << i;
  return mask == 0 ? TermCell{U' ', bg, bg, false} : TermCell{block_character(symbols, mask), fg, bg, false};
}

}  // namespace

void paint_picture(const MachineState& s, TermScreen& t, const CellRect& area, CellSymbols symbols) {
  const auto colours = graphics_colours(s);
  const int down = symbols == CellSymbols::quadrant ? 2 : symbols == CellSymbols::sextant ? 3 : 4;
  for (int r = 0; r < area.rows; ++r)
    for (int c = 0; c < area.cols; ++c) {
      const PartCounts k = count_parts(s, area, r, c, down);
      std::uint8_t px[8];
      for (int i = 0; i < k.parts; ++i) px[i] = colours[static_cast<std::size_t>(rarest_value(k.part[i], k.cell))];
      int pixels_by_colour[16] = {};
      for (int v = 0; v < 4; ++v) pixels_by_colour[colours[static_cast<std::size_t>(v)]] += k.cell[v];
      t.at(area.row + r, area.col + c) = two_colour_cell(px, k.parts, pixels_by_colour, symbols);
    }
}

namespace {

// A character cell of the graphics screen shown as a letter.
struct Letter {
  std::uint8_t code = 0;
  std::uint8_t fg = 0, bg = 0;  // pixel values 0-3
};

// The characters whose glyph a picture may hold, by their eight rows of
// pixels; blanks and the line and block characters, which the blocks show
// as well, are left out.
const std::unordered_map<std::uint64_t, std::uint8_t>& glyph_codes() {
  static const auto codes = [] {
    std::unordered_map<std::uint64_t, std::uint8_t> m;
    for (int code = 1; code < 255; ++code) {
      if (code == ' ' || line_character(static_cast<std::uint8_t>(code))) continue;
      std::uint64_t rows = 0;
      for (unsigned char row : glyph(static_cast<unsigned char>(code))) rows = rows << 8 | row;
      if (rows != 0 && rows != ~0ull) m.emplace(rows, static_cast<std::uint8_t>(code));  // the first code of a glyph
    }
    return m;
  }();
  return codes;
}

// The letter a cell of the picture is: its 8 x 8 pixels exactly one glyph
// in two values, the rarer as the letter's.
std::optional<Letter> picture_letter(const MachineState& s, int row, int col) {
  int first = -1, second = -1, count_first = 0;
  std::uint64_t rows = 0;
  for (int y = 8 * row; y < 8 * row + 8; ++y)
    for (int x = 8 * col; x < 8 * col + 8; ++x) {
      const int v = pixel_value(s.graphics, x, y);
      if (first < 0) first = v;
      if (v != first && second < 0) second = v;
      if (v != first && v != second) return std::nullopt;
      count_first += v == first;
      rows = rows << 1 | (v == first);
    }
  if (second < 0) return std::nullopt;
  const auto& codes = glyph_codes();
  auto as = [&](std::uint64_t pattern, int fg, int bg) -> std::optional<Letter> {
    const auto it = codes.find(pattern);
    if (it == codes.end()) return std::nullopt;
    return Letter{it->second, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
  };
  const bool first_rarer = count_first < 32;
  auto letter = first_rarer ? as(rows, first, second) : as(~rows, second, first);
  return letter ? letter : first_rarer ? as(~rows, second, first) : as(rows, first, second);
}

// What a character cell of the graphics screen shows as a character: the
// one printed there while its pixels are intact, else a glyph the picture
// holds there.
std::optional<Letter> cell_letter(const MachineState& s, int row, int col) {
  if (s.glyph_intact[row][col] != detail::glyph_lost) {
    const Cell cell = s.graphics_text[row][col];
    return Letter{cell.ch, static_cast<std::uint8_t>(cell.attr & 3), 0};
  }
  return picture_letter(s, row, col);
}

// The terminal cells [first, last) that machine cell `i` of `count` takes
// of `cells`, and the one its letter goes in.
struct CellSpan {
  int first, last, letter;
};
CellSpan cell_span(int i, int count, int cells) {
  const int first = i * cells / count, last = std::max(first + 1, (i + 1) * cells / count);
  return {first, last, std::min(cells - 1, (2 * i * cells + count) / (2 * count))};
}

// The characters on the graphics screen, as characters over the picture in
// `area`. The letters of a word go side by side from where the word
// begins, so it reads however many terminal cells a character cell takes;
// lines and blocks run on through their cells.
void compose_letters(const MachineState& s, TermScreen& t, const CellRect& area) {
  const auto colours = graphics_colours(s);
  for (int r = 0; r < kTextRows; ++r) {
    const CellSpan rows = cell_span(r, kTextRows, area.rows);
    const int top = std::min(rows.first, rows.letter), bottom = std::max(rows.last, rows.letter + 1);
    int next = -1;  // where the word's next letter goes; -1: no word
    for (int c = 0; c < kGraphicsColumns; ++c) {
      const std::optional<Letter> letter = cell_letter(s, r, c);
      if (!letter) {
        next = -1;
        continue;
      }
      const CellSpan cols = cell_span(c, kGraphicsColumns, area.cols);
      const std::uint8_t fg = colours[letter->fg], bg = colours[letter->bg];
      const char32_t ch = cell_character(letter->code);
      const bool line = line_character(letter->code);
      const bool right = reaches_right_edge(letter->code), down = reaches_bottom_edge(letter->code);
      for (int y = top; y < bottom; ++y)
        for (int x = cols.first; x < cols.last; ++x) {
          const bool shown = line && (x == cols.first || right) && (y == rows.letter || (down && y > rows.letter));
          t.at(area.row + y, area.col + x) = TermCell{shown ? ch : U' ', fg, bg, false};
        }
      if (line) {
        next = -1;
        continue;
      }
      const int x = next >= 0 ? next : cols.first;
      t.at(area.row + rows.letter, area.col + x) = TermCell{ch, fg, bg, false};
      next = x + 1;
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
  // A 4:3 picture is this many times as wide as high in cells; it may come
  // out a quarter wider or narrower to take the whole terminal.
  const double wanted = 4.0 / 3.0 * cell_aspect, leeway = 1.25, eps = 1e-9;
  int high = rows;
  int wide = std::min(cols, static_cast<int>(high * wanted * leeway + eps));
  if (wide < high * wanted / leeway - eps) high = std::min(rows, static_cast<int>(wide / wanted * leeway + eps));
  return CellRect{(rows - high) / 2, (cols - wide) / 2, high, wide};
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
  // A graphics screen is scaled into 24 rows as into any other number.
  if (rows >= kTextRows || s.mode == VideoMode::graphics) {
    compose_screen(s, t);
    return t;
  }
  // 24 rows of text: the screen is composed whole and shown from row top_ + 1.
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
