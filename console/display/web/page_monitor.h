#pragma once
// The page as the monitor of the machine: it paints the screen into the
// canvas's pixels with the window's own picture and scaling, puts the keys
// typed on the page into the keyboard buffer, and hands the speaker's tones
// to the page's sound. The page's script calls in through the tr5_page_*
// functions (page_exports.cpp).
#include <cstdint>
#include <memory>
#include <vector>

#include "shared/picture.h"
#include "shared/painter.h"
#include "shared/redraw.h"
#include "console/state.h"

namespace console::web {

class PageMonitor {
 public:
  // The machine the page shows from now on (tr5's, for the whole cycle).
  void show(MachineState& state);
  bool showing() const { return state_ != nullptr; }
  // The machine shown is about to be freed (the cycle has ended): the
  // monitor goes on showing a copy of its last state, which it owns, so
  // that the last repaint and a look at the screen read what was shown.
  void keep_last_state();

  // Paints the screen as it is at `seconds` into a `width` x `height` RGBA
  // picture; returns the rectangles that changed (none when nothing did).
  const std::vector<shared::Rect>& paint(int width, int height, double seconds);
  const std::uint8_t* pixels() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }
  // The rectangles of the last paint.
  const std::vector<shared::Rect>& rects() const { return rects_; }
  // The screen changed since the last paint.
  bool changed() const;
  // Milliseconds until the picture changes by itself (a blink), or -1.
  int ms_to_next_change(double seconds) const;

  // A key typed on the page; false when the type-ahead buffer is full.
  bool key(Key key);

  MachineState* state() { return state_; }

 private:
  MachineState* state_ = nullptr;
  std::unique_ptr<MachineState> kept_;
  shared::Frame frame_;
  shared::Painter painter_;
  std::vector<std::uint32_t> pixels_;
  std::vector<shared::Rect> rects_;
  int width_ = 0, height_ = 0;
  shared::DrawnScreen drawn_;
};

// The one monitor of the page.
PageMonitor& page_monitor();

}  // namespace console::web
