#pragma once
// The picture a CGA monitor showed for a machine state, at the adapter's own
// resolution, and where it sits in a window of any size.
#include <cstdint>
#include <vector>

#include "console/state.h"

namespace console::shared {

// Blinking text shows for half of each 1/1.875 s; the cursor blinks twice as fast.
inline constexpr double kTextBlinkHalfPeriod = 16.0 / 60.0;
inline constexpr double kCursorBlinkHalfPeriod = 8.0 / 60.0;

struct BlinkPhase {
  bool text_on = true;    // blinking characters visible
  bool cursor_on = true;  // cursor visible (when the program shows it)
};
BlinkPhase blink_phase(double seconds);

// Native pixels as 0xRRGGBB: text80 640 x 200, text40 and graphics
// 320 x 200 (each a 4:3 picture).
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

void render_frame(const MachineState& state, BlinkPhase phase, Frame& frame);
// The phase of a still picture (the snapshot, F12): blinking text shown,
// no cursor.
inline constexpr BlinkPhase kStillPhase{true, false};
// Redraws only the cell under the cursor of a frame already rendered from
// the same screen: a cursor blink costs one cell, not a screen. Returns the
// native pixels it redrew.
Rect render_cursor_cell(const MachineState& state, BlinkPhase phase, Frame& frame);

// True when the picture changes with the blink phase (blinking cells or a
// visible cursor), so the monitor must redraw on the blink clock.
bool frame_blinks(const MachineState& state);
// True when a character of a text screen blinks (the text's phase shows).
bool text_blinks(const MachineState& state);

// The colour around the picture.
std::uint32_t border_colour(const MachineState& state);
std::uint32_t rgb_of(int cga_index);

struct Layout {
  Rect band;     // the border colour's band, the picture inside it
  Rect picture;  // 4:3
};
// Fits picture and band, centred, into a window of `width` x `height`.
Layout fit_layout(int width, int height);
// The band's width is this fraction of the picture's on each side.
inline constexpr double kBandFraction = 1.0 / 24.0;

// `frame` scaled to `width` x `height`, each pixel the nearest native one,
// as bytes: `channels` 3 gives RGB, 4 opaque RGBA.
void scale_nearest(const Frame& frame, int width, int height, int channels, std::vector<std::uint8_t>& bytes);

// Integer prescale of the sharp-bilinear step: the largest whole factors
// (at least 1) by which the native picture fits into the picture rectangle.
void prescale(int native_w, int native_h, int picture_w, int picture_h, int& sx, int& sy);

}  // namespace console::shared
