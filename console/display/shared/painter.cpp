/*
 * Scales a frame into window pixels and repaints just what differs from the frame painted before.
 * A first paint, or one after a change of size or border colour, lays out the window, builds the
 * sampling tables and copies the frame; later paints compare rows with that copy and reuse the
 * tables. Both ways end in paint_rect, which needs the layout and tables of an earlier whole
 * paint. The returned rectangles are in window coordinates.
 */
#include "painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace console::shared {

// The source is 0xRRGGBB. With shifts 0, 8 and 16 for red, green and blue, 0x112233 becomes
// 0x332211.
std::uint32_t Painter::to_target(std::uint32_t rgb, const Target& t) const {
  return (((rgb >> 16) & 255) << t.red_shift) | (((rgb >> 8) & 255) << t.green_shift) | ((rgb & 255) << t.blue_shift);
}

// For each output pixel, finds the two native pixels it mixes, and for each native pixel the span
// of outputs that use it. With native 2, sx 2 and out 5, outputs 0 and 1 show pixel 0, output 2
// mixes both at weight 128, and 3 and 4 show pixel 1; the spans are 0-2 and 2-4.
void Painter::build_taps(int native, int sx, int out, std::vector<Tap>& taps, std::vector<int>& first,
                         std::vector<int>& last) {
  // The picture enlarged `sx` times without filtering, then sampled linearly.
  const double scaled = static_cast<double>(native) * sx;
  taps.resize(static_cast<std::size_t>(out));
  // An empty span, first above last, stays for a native pixel that no output samples, as can
  // happen when the picture is shrunk.
  first.assign(static_cast<std::size_t>(native), out);
  last.assign(static_cast<std::size_t>(native), -1);
  for (int o = 0; o < out; ++o) {
    // Matches pixel centres, which can fall just outside the picture at both ends; the clamp
    // brings them back to the edge pixel.
    double t = (o + 0.5) * scaled / out - 0.5;
    t = std::clamp(t, 0.0, scaled - 1);
    const int i = static_cast<int>(std::floor(t));
    const int j = std::min(i + 1, static_cast<int>(scaled) - 1);
    Tap tap{i / sx, j / sx, static_cast<int>(std::lround((t - i) * 256))};
    // Both samples lie in one native pixel, so mixing would change nothing; weight 0 lets
    // paint_rect copy the colour.
    if (tap.a == tap.b) tap.weight = 0;
    taps[static_cast<std::size_t>(o)] = tap;
    // A change in either neighbour alters this output, so it belongs to the spans of both.
    for (int n : {tap.a, tap.b}) {
      first[static_cast<std::size_t>(n)] = std::min(first[static_cast<std::size_t>(n)], o);
      last[static_cast<std::size_t>(n)] = std::max(last[static_cast<std::size_t>(n)], o);
    }
  }
}

// The native bounds are inclusive. They are widened to every output that samples them, so the
// edges blended with unchanged neighbours are redone too.
void Painter::paint_rect(const Frame& f, const Target& t, int nx0, int ny0, int nx1, int ny1, std::vector<Rect>& out) {
  const Rect& p = layout_.picture;
  int ox0 = p.w, ox1 = -1, oy0 = p.h, oy1 = -1;
  for (int x = nx0; x <= nx1; ++x) {
    ox0 = std::min(ox0, xfirst_[static_cast<std::size_t>(x)]);
    ox1 = std::max(ox1, xlast_[static_cast<std::size_t>(x)]);
  }
  for (int y = ny0; y <= ny1; ++y) {
    oy0 = std::min(oy0, yfirst_[static_cast<std::size_t>(y)]);
    oy1 = std::max(oy1, ylast_[static_cast<std::size_t>(y)]);
  }
  // No output samples these native pixels: nothing is drawn and no rectangle is reported.
  if (ox1 < ox0 || oy1 < oy0) return;
  auto channel = [](std::uint32_t c, int s) { return static_cast<int>((c >> s) & 255); };
  for (int oy = oy0; oy <= oy1; ++oy) {
    const Tap ty = ytaps_[static_cast<std::size_t>(oy)];
    const std::uint32_t* ra = &f.pixels[static_cast<std::size_t>(ty.a) * f.width];
    const std::uint32_t* rb = &f.pixels[static_cast<std::size_t>(ty.b) * f.width];
    // The pitch counts bytes, so the row offset is added before the cast and the picture's x, in
    // pixels, after it.
    auto* row = reinterpret_cast<std::uint32_t*>(t.pixels + static_cast<std::size_t>(p.y + oy) * t.pitch) + p.x;
    for (int ox = ox0; ox <= ox1; ++ox) {
      const Tap tx = xtaps_[static_cast<std::size_t>(ox)];
      const std::uint32_t c00 = ra[tx.a];
      std::uint32_t rgb;
      if (tx.weight == 0 && ty.weight == 0) {
        rgb = c00;
      } else {
        const std::uint32_t c01 = ra[tx.b], c10 = rb[tx.a], c11 = rb[tx.b];
        rgb = 0;
        for (int s = 0; s < 24; s += 8) {
          const int top = channel(c00, s) * (256 - tx.weight) + channel(c01, s) * tx.weight;
          const int bottom = channel(c10, s) * (256 - tx.weight) + channel(c11, s) * tx.weight;
          // Each direction's weights add up to 256, so the sum is scaled by 65536, and 32768
          // rounds it. Halfway across from 0 to 255, top is 32640 and the result 128.
          const int v = (top * (256 - ty.weight) + bottom * ty.weight + 32768) >> 16;
          rgb |= static_cast<std::uint32_t>(v) << s;
        }
      }
      row[ox] = to_target(rgb, t);
    }
  }
  out.push_back(Rect{p.x + ox0, p.y + oy0, ox1 - ox0 + 1, oy1 - oy0 + 1});
}

std::vector<Rect> Painter::paint(const Frame& f, std::uint32_t border, const Target& t) {
  return paint(f, border, t, Rect{0, 0, f.width, f.height});
}

std::vector<Rect> Painter::paint(const Frame& f, std::uint32_t border, const Target& t, const Rect& changed) {
  std::vector<Rect> rects;
  // Returns before any state is touched, so a pending whole paint is still due at the next call.
  if (!t.pixels || t.width <= 0 || t.height <= 0 || f.width <= 0 || f.height <= 0) return rects;
  // Sizes and the border colour are all that is compared. When the window's pixels are lost for
  // another reason, invalidate() must be called first.
  const bool whole = !valid_ || t.width != width_ || t.height != height_ || border != border_ ||
                     f.width != previous_.width || f.height != previous_.height;
  if (whole) {
    paint_whole(f, border, t);
    rects.push_back(Rect{0, 0, t.width, t.height});
    return rects;
  }
  paint_changes(f, t, changed, rects);
  return rects;
}

// The layout comes first, since the enlargement and tables are computed from the picture's size in
// it, and paint_rect reads them all.
void Painter::paint_whole(const Frame& f, std::uint32_t border, const Target& t) {
  width_ = t.width;
  height_ = t.height;
  border_ = border;
  layout_ = fit_layout(t.width, t.height);
  int sx = 1, sy = 1;
  prescale(f.width, f.height, layout_.picture.w, layout_.picture.h, sx, sy);
  build_taps(f.width, sx, layout_.picture.w, xtaps_, xfirst_, xlast_);
  build_taps(f.height, sy, layout_.picture.h, ytaps_, yfirst_, ylast_);
  // Black outside, the border's band, then the whole picture.
  const std::uint32_t black = to_target(0, t), band = to_target(border, t);
  const Rect& b = layout_.band;
  for (int y = 0; y < t.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(t.pixels + static_cast<std::size_t>(y) * t.pitch);
    const bool in_band_rows = y >= b.y && y < b.y + b.h;
    for (int x = 0; x < t.width; ++x) row[x] = in_band_rows && x >= b.x && x < b.x + b.w ? band : black;
  }
  // The caller reports the whole window, so this smaller rectangle is dropped.
  std::vector<Rect> ignored;
  paint_rect(f, t, 0, 0, f.width - 1, f.height - 1, ignored);
  // The full copy is what later paints compare with; its size must match the tables, so both are
  // renewed here together.
  previous_ = f;
  valid_ = true;
}

// On true, x0 and x1 are the first and last changed columns, both inclusive, though cx1 is
// excluded.
bool Painter::row_changed(const Frame& f, int y, int cx0, int cx1, int& x0, int& x1) {
  const std::size_t row = static_cast<std::size_t>(y) * f.width;
  const std::size_t span = static_cast<std::size_t>(cx1 - cx0);
  const std::uint32_t* now = &f.pixels[row];
  std::uint32_t* was = &previous_.pixels[row];
  if (std::memcmp(now + cx0, was + cx0, span * 4) == 0) return false;
  x0 = f.width;
  x1 = -1;
  for (int x = cx0; x < cx1; ++x)
    if (now[x] != was[x]) {
      x0 = std::min(x0, x);
      x1 = x;
    }
  // From here on the row counts as painted: the caller must paint the columns reported, or the
  // change never reaches the window.
  std::memcpy(was + cx0, now + cx0, span * 4);
  return true;
}

void Painter::paint_changes(const Frame& f, const Target& t, const Rect& changed, std::vector<Rect>& rects) {
  // Clips the caller's rectangle to the frame, as row_changed indexes the pixels without a check.
  const int cx0 = std::max(0, changed.x), cx1 = std::min(f.width, changed.x + changed.w);
  const int cy0 = std::max(0, changed.y), cy1 = std::min(f.height, changed.y + changed.h);
  if (cx1 <= cx0 || cy1 <= cy0) return;
  // Bands of consecutive native rows that changed, each with its columns.
  int band_y0 = -1, band_x0 = 0, band_x1 = 0;
  // Runs one row past the end to close a band that reaches it; the y < cy1 test keeps that row
  // from being read. If rows 3 to 5 changed, the band is painted at y = 6.
  for (int y = cy0; y <= cy1; ++y) {
    int x0 = 0, x1 = 0;
    if (y < cy1 && row_changed(f, y, cx0, cx1, x0, x1)) {
      if (band_y0 < 0) {
        band_y0 = y;
        band_x0 = x0;
        band_x1 = x1;
      } else {
        // The band grows to the columns of all its rows, so one rectangle may also repaint some
        // unchanged pixels.
        band_x0 = std::min(band_x0, x0);
        band_x1 = std::max(band_x1, x1);
      }
    } else if (band_y0 >= 0) {
      paint_rect(f, t, band_x0, band_y0, band_x1, y - 1, rects);
      band_y0 = -1;
    }
  }
}

}  // namespace console::shared
