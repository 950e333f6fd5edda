/*
 * Paints a machine's screen into a pixel buffer kept here, reports which rectangles changed, and
 * passes typed keys to the machine. show() picks the machine by pointer; paint() compares its
 * screen version and blink phase with drawn_, the record of the last painting, and redraws no more
 * than the difference needs. changed() and ms_to_next_change() tell a caller whether and when
 * another paint is worthwhile. keep_last_state() copies from the shown state, so it has to run
 * while that state is still alive.
 */
#include "page_monitor.h"

#include <cstring>

#include "shared/redraw.h"

namespace console::web {

void PageMonitor::show(MachineState& state) {
  state_ = &state;
  // The kept copy is freed unless it is itself the state being shown, which would leave state_
  // dangling.
  if (kept_.get() != &state) kept_.reset();
  drawn_ = {};
  painter_.invalidate();
}

void PageMonitor::keep_last_state() {
  if (!state_ || state_ == kept_.get()) return;
  auto kept = std::make_unique<MachineState>();
  // The state is plain bytes, as it is in a region shared between processes.
  std::memcpy(static_cast<void*>(kept.get()), static_cast<const void*>(state_), sizeof(MachineState));
  kept_ = std::move(kept);
  state_ = kept_.get();
}

const std::vector<shared::Rect>& PageMonitor::paint(int width, int height, double seconds) {
  rects_.clear();
  if (!state_ || width <= 0 || height <= 0) return rects_;
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    // The new buffer is blank, so drawn_ is made invalid too; otherwise an unchanged version and
    // phase could end the paint with nothing drawn.
    pixels_.assign(static_cast<std::size_t>(width) * height, 0);
    painter_.invalidate();
    drawn_.valid = false;
  }
  // Read before rendering: a change that lands during the drawing carries a newer version than
  // drawn_ records, so the next paint picks it up.
  const std::uint32_t version = state_->screen_version.load(std::memory_order_acquire);
  const shared::BlinkPhase phase = shared::blink_phase(seconds);
  const shared::Redraw redraw = shared::redraw_needed(*state_, version, phase, drawn_);
  if (redraw == shared::Redraw::nothing) return rects_;
  drawn_ = shared::DrawnScreen{true, version, phase};
  shared::Rect changed;
  // A blink of the cursor alone redraws its cell and looks at no other.
  if (redraw == shared::Redraw::cursor_cell) {
    changed = shared::render_cursor_cell(*state_, phase, frame_);
  } else {
    shared::render_frame(*state_, phase, frame_);
    changed = shared::Rect{0, 0, frame_.width, frame_.height};
  }
  shared::Target target;
  target.pixels = reinterpret_cast<std::uint8_t*>(pixels_.data());
  target.width = width;
  target.height = height;
  target.pitch = width * 4;
  // The canvas's byte order: red, green, blue, alpha.
  target.red_shift = 0;
  target.green_shift = 8;
  target.blue_shift = 16;
  rects_ = painter_.paint(frame_, shared::border_colour(*state_), target, changed);
  for (const shared::Rect& r : rects_)
    for (int y = r.y; y < r.y + r.h; ++y) {
      std::uint32_t* row = &pixels_[static_cast<std::size_t>(y) * width + r.x];
      // The target gives shifts for red, green and blue only, so opacity is set here: 0x00112233
      // becomes 0xFF112233.
      for (int x = 0; x < r.w; ++x) row[x] |= 0xFF000000u;
    }
  return rects_;
}

bool PageMonitor::changed() const {
  return state_ && (!drawn_.valid || state_->screen_version.load(std::memory_order_acquire) != drawn_.version);
}

int PageMonitor::ms_to_next_change(double seconds) const {
  if (!state_ || !shared::frame_blinks(*state_)) return -1;
  return shared::ms_to_next_blink(seconds);
}

bool PageMonitor::key(Key key) {
  if (!state_) return false;
  // A script playing holds the page's keys: taken, and not the program's.
  if (!user_key_passes(*state_, key)) return true;
  return state_->keys.push(key);
}

PageMonitor& page_monitor() {
  static PageMonitor monitor;
  return monitor;
}

}  // namespace console::web
