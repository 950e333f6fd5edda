/*
 * Turns a machine state into pixels at the adapter's resolution, then into bytes and positions for
 * a window. A full render sets the frame's size and paints the cells first, the cursor over them;
 * a cursor blink repaints one cell of that same frame. The blink phase is passed in, so the
 * drawing keeps no clock of its own. Scaling reads a rendered frame, while the layout needs only
 * the window's size.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>

#include "console/picture.h"
#include "console/snapshot.h"
#include "cursor_shape.h"

namespace console::shared {

std::uint32_t rgb_of(int index) {
  const Rgb c = cga_colour(index & 15);
  return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

BlinkPhase blink_phase(double seconds) {
  BlinkPhase p;
  // Even half periods show, odd ones hide: at 0.3 s the text is in its half period 1 and hidden,
  // the cursor in its half period 2 and shown.
  p.text_on = static_cast<long long>(std::floor(seconds / kTextBlinkHalfPeriod)) % 2 == 0;
  p.cursor_on = static_cast<long long>(std::floor(seconds / kCursorBlinkHalfPeriod)) % 2 == 0;
  return p;
}

std::uint32_t border_colour(const MachineState& s) {
  // In the 320 x 200 mode the colour register sets background and border together.
  return rgb_of(s.mode == VideoMode::graphics ? s.graphics_background : s.border);
}

bool frame_blinks(const MachineState& s) {
  if (s.mode == VideoMode::graphics) return false;
  return s.cursor_visible || text_blinks(s);
}

bool text_blinks(const MachineState& s) {
  if (s.mode == VideoMode::graphics) return false;
  // Keeps the column index inside the text array whatever width the state holds.
  const int cols = std::clamp<int>(s.columns, 1, kMaxColumns);
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < cols; ++c)
      if (s.text[r][c].attr & 0x80) return true;
  return false;
}

namespace {
void render_cell(const MachineState& s, BlinkPhase phase, Frame& f, int r, int c) {
  const Cell cell = s.text[r][c];
  const auto& g = glyph(cell.ch);
  // Attribute 0x9E gives background 1 from bits 4 to 6, blink from bit 7 and foreground 14 from
  // the low four bits.
  const std::uint32_t bg = rgb_of((cell.attr >> 4) & 7);
  const bool hidden = (cell.attr & 0x80) && !phase.text_on;
  const std::uint32_t fg = hidden ? bg : rgb_of(cell.attr & 15);
  for (int y = 0; y < 8; ++y) {
    std::uint32_t* line = &f.pixels[static_cast<std::size_t>(r * 8 + y) * f.width + c * 8];
    for (int x = 0; x < 8; ++x) line[x] = (g[y] & (0x80 >> x)) ? fg : bg;
  }
}

void draw_cursor(const MachineState& s, BlinkPhase phase, Frame& f) {
  if (!s.cursor_visible || !phase.cursor_on) return;
  const int cols = f.width / 8;
  const int row = std::clamp<int>(s.cursor_row, 1, kTextRows) - 1;
  const int col = std::clamp<int>(s.cursor_col, 1, cols) - 1;
  // The character's own foreground, even while its blink hides it.
  const std::uint32_t colour = rgb_of(s.text[row][col].attr & 15);
  const std::uint8_t lines = shared::cursor_lines(s.cursor_start, s.cursor_end);
  for (int y = 0; y < 8; ++y) {
    if (!(lines & (1u << y))) continue;
    std::uint32_t* line = &f.pixels[static_cast<std::size_t>(row * 8 + y) * f.width + col * 8];
    std::fill(line, line + 8, colour);
  }
}
}  // namespace

void render_frame(const MachineState& s, BlinkPhase phase, Frame& f) {
  if (s.mode == VideoMode::graphics) {
    f.width = kGraphicsWidth;
    f.height = kGraphicsHeight;
    f.pixels.resize(static_cast<std::size_t>(f.width) * f.height);
    const auto indices = pixel_colours(s);
    const std::uint32_t colours[4] = {rgb_of(indices[0]), rgb_of(indices[1]), rgb_of(indices[2]), rgb_of(indices[3])};
    for (int y = 0; y < kGraphicsHeight; ++y)
      for (int x = 0; x < kGraphicsWidth; ++x)
        f.pixels[static_cast<std::size_t>(y) * f.width + x] = colours[pixel_value(s.graphics, x, y)];
    return;
  }
  const int cols = s.columns == 40 ? 40 : 80;
  f.width = cols * 8;
  f.height = kTextRows * 8;
  f.pixels.resize(static_cast<std::size_t>(f.width) * f.height);
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < cols; ++c) render_cell(s, phase, f, r, c);
  draw_cursor(s, phase, f);
}

Rect render_cursor_cell(const MachineState& s, BlinkPhase phase, Frame& f) {
  const int cols = s.columns == 40 ? 40 : 80;
  // The frame's width is its row stride, so a cell can be patched only into a frame of the right
  // size; after a change of mode or width the whole is drawn.
  if (s.mode == VideoMode::graphics || f.width != cols * 8 || f.height != kTextRows * 8) {
    render_frame(s, phase, f);
    return Rect{0, 0, f.width, f.height};
  }
  const int row = std::clamp<int>(s.cursor_row, 1, kTextRows) - 1;
  const int col = std::clamp<int>(s.cursor_col, 1, cols) - 1;
  // Redrawing the cell wipes the old cursor, which is all that is needed when the phase hides it.
  // A cursor that has moved needs a whole render, as its former cell is not touched here.
  render_cell(s, phase, f, row, col);
  draw_cursor(s, phase, f);
  return Rect{col * 8, row * 8, 8, 8};
}

void scale_nearest(const Frame& f, int width, int height, int channels, std::vector<std::uint8_t>& bytes) {
  const std::size_t row_bytes = static_cast<std::size_t>(width) * channels;
  bytes.resize(row_bytes * height);
  std::vector<int> source_x(static_cast<std::size_t>(width));
  // Integer division picks the source column: with 640 native pixels shown on 960, x 4 reads
  // column 2 and x 5 column 3.
  for (int x = 0; x < width; ++x) source_x[static_cast<std::size_t>(x)] = x * f.width / width;
  // No source row is -1, so the first row is never copied from before the buffer.
  int previous = -1;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = &bytes[static_cast<std::size_t>(y) * row_bytes];
    const int sy = y * f.height / height;
    // A native row shown on several rows is scaled once.
    if (sy == previous) {
      std::copy(row - row_bytes, row, row);
      continue;
    }
    previous = sy;
    const std::uint32_t* source = &f.pixels[static_cast<std::size_t>(sy) * f.width];
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = source[source_x[static_cast<std::size_t>(x)]];
      std::uint8_t* out = row + static_cast<std::size_t>(x) * channels;
      out[0] = static_cast<std::uint8_t>(c >> 16);
      out[1] = static_cast<std::uint8_t>(c >> 8);
      out[2] = static_cast<std::uint8_t>(c);
      if (channels == 4) out[3] = 255;
    }
  }
}

Layout fit_layout(int width, int height) {
  Layout l;
  const double scale = 1 + 2 * kBandFraction;
  // The largest 4:3 box (picture plus band) that fits.
  double box_w = std::min<double>(width, height * 4.0 / 3.0);
  // A 1280 x 960 window gives 1280 / (13/12), floored to 1181, and a height of 885; the margins of
  // 49 and 37 then match the band's rounded widths.
  double pic_w = std::floor(box_w / scale);
  double pic_h = std::floor(pic_w * 3.0 / 4.0);
  // A tiny or empty window still gets a picture of at least 4 x 3, which may then exceed it.
  pic_w = std::max(4.0, pic_w);
  pic_h = std::max(3.0, pic_h);
  l.picture.w = static_cast<int>(pic_w);
  l.picture.h = static_cast<int>(pic_h);
  l.picture.x = (width - l.picture.w) / 2;
  l.picture.y = (height - l.picture.h) / 2;
  const int bx = static_cast<int>(std::lround(pic_w * kBandFraction));
  const int by = static_cast<int>(std::lround(pic_h * kBandFraction));
  l.band = {l.picture.x - bx, l.picture.y - by, l.picture.w + 2 * bx, l.picture.h + 2 * by};
  return l;
}

void prescale(int native_w, int native_h, int picture_w, int picture_h, int& sx, int& sy) {
  // The inner minimum avoids dividing by zero for an empty frame. A 640 x 200 frame in 1181 x 885
  // gives factors 1 and 4.
  sx = std::max(1, picture_w / std::max(1, native_w));
  sy = std::max(1, picture_h / std::max(1, native_h));
}

}  // namespace console::shared
