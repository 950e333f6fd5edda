#pragma once
// Paints the native picture into a window's pixels with sharp bilinear
// scaling (whole-number enlargement, then a smooth step for the last
// fraction), redoing only the parts of the window that changed, so a
// blinking cursor or a plotted pixel costs a few hundred pixels, not a frame.
#include <cstdint>
#include <vector>

#include "picture.h"

namespace console::shared {

// A 32-bit target: `pixels` rows of `pitch` bytes, channels at the shifts.
struct Target {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;
  int red_shift = 16, green_shift = 8, blue_shift = 0;
};

class Painter {
 public:
  // Paints `frame` into `target`, whose size or layout may have changed.
  // `border`: the band's colour. Returns the rectangles of the window that
  // were repainted (the whole window after a change of size or colour).
  std::vector<Rect> paint(const Frame& frame, std::uint32_t border, const Target& target);
  // The same, when only the native pixels inside `changed` can differ from
  // the last paint: a blink of the cursor compares and keeps one cell.
  std::vector<Rect> paint(const Frame& frame, std::uint32_t border, const Target& target, const Rect& changed);
  // Forgets what is on the window: the next paint covers all of it.
  void invalidate() { valid_ = false; }

 private:
  struct Tap {
    int a, b;     // native indices of the two neighbours
    int weight;   // of b, 0-256
  };
  void build_taps(int native, int sx, int out, std::vector<Tap>& taps, std::vector<int>& first,
                  std::vector<int>& last);
  void paint_rect(const Frame& frame, const Target& target, int nx0, int ny0, int nx1, int ny1, std::vector<Rect>& out);
  // A new layout: the band and the whole picture.
  void paint_whole(const Frame& frame, std::uint32_t border, const Target& target);
  // Only the native pixels inside `changed` that differ from the last paint.
  void paint_changes(const Frame& frame, const Target& target, const Rect& changed, std::vector<Rect>& out);
  // Whether row `y` of `frame` differs from the last paint between columns
  // `cx0` and `cx1` (excluded): then the columns that do, kept for the next.
  bool row_changed(const Frame& frame, int y, int cx0, int cx1, int& x0, int& x1);
  std::uint32_t to_target(std::uint32_t rgb, const Target& t) const;

  bool valid_ = false;
  Frame previous_;
  std::uint32_t border_ = 0;
  int width_ = 0, height_ = 0;
  Layout layout_;
  std::vector<Tap> xtaps_, ytaps_;
  std::vector<int> xfirst_, xlast_, yfirst_, ylast_;  // window span of each native column/row
};

}  // namespace console::shared
