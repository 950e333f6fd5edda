/*
 * Turns shapes and lettering into single pixels on a borrowed screen. Every shape ends in dot(),
 * the one place that touches the screen: frames are built from lines, and letters from filled
 * squares. Nothing is remembered between calls, so later shapes simply cover earlier ones and the
 * caller's order decides what stays visible.
 */
#include "canvas.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "console/cp437.h"
#include "console/screen.h"
#include "console/snapshot.h"

namespace elemquiz_picture {

void Canvas::dot(int x, int y, int colour) { screen_.pset(x, y, colour); }

void Canvas::line(int x0, int y0, int x1, int y1, int colour) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    dot(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    // Both tests use this one value, taken before either step, so a pass can move diagonally: from
    // (0, 0) to (2, 1) the dots are (0, 0), (1, 1) and (2, 1).
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::frame(int x1, int y1, int x2, int y2, int colour) {
  line(x1, y1, x2, y1, colour);
  line(x1, y2, x2, y2, colour);
  line(x1, y1, x1, y2, colour);
  line(x2, y1, x2, y2, colour);
}

// Both corners are included, and reversed corners draw nothing, whereas frame() accepts them in
// either order.
void Canvas::fill(int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) dot(x, y, colour);
}

// Integer tests only, so the picture comes out the same on every host.
void Canvas::circle(int cx, int cy, int r, int colour) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x) {
      // The band from r * r - r to r * r + r is about one pixel wide. With r = 2 it takes 2 to 6,
      // so (2, 1) at 5 is drawn and (2, 2) at 8 is not; with r = 1 it takes 0 to 2, the whole 3 x
      // 3 block.
      const int d = x * x + y * y;
      if (d <= r * r + r && d >= r * r - r) dot(cx + x, cy + y, colour);
    }
}

void Canvas::disc(int cx, int cy, int r, int colour) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r + r) dot(cx + x, cy + y, colour);
}

void Canvas::ellipse(int cx, int cy, int a, int b, double degrees, int colour) {
  const double turn = degrees * std::numbers::pi / 180;
  const double c = std::cos(turn);
  const double s = std::sin(turn);
  constexpr int kSteps = 720;
  for (int i = 0; i < kSteps; ++i) {
    const double t = 2 * std::numbers::pi * i / kSteps;
    const double ex = a * std::cos(t);
    const double ey = b * std::sin(t);
    // Pixels are about 5:6 on the screen: squeeze the heights.
    const double px = ex * c - ey * s;
    // The squeeze follows the turn, so it acts on the screen's heights at any angle: the tip of a
    // half-axis of 46 turned by 60 degrees lands at (23, 33).
    const double py = (ex * s + ey * c) * 5 / 6;
    dot(cx + static_cast<int>(std::lround(px)), cy + static_cast<int>(std::lround(py)), colour);
  }
}

void Canvas::text(int x, int y, std::string_view utf8, int colour, int scale) {
  const std::string codes = console::cp437::from_utf8(utf8);
  for (unsigned char code : codes) {
    const auto& rows = console::glyph(code);
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        if (rows[static_cast<std::size_t>(gy)] & (0x80 >> gx))
          fill(x + gx * scale, y + gy * scale, x + gx * scale + scale - 1, y + gy * scale + scale - 1, colour);
    x += 8 * scale;
  }
}

int Canvas::text_width(std::string_view utf8, int scale) {
  return static_cast<int>(console::text_length(utf8)) * 8 * scale;
}

}  // namespace elemquiz_picture
