/*
 * Times the next wake on the cursor's blink clock, and compares the screen's version and blink
 * phase with those last drawn to choose the smallest redraw that suffices.
 */
#include "redraw.h"

#include <algorithm>
#include <cmath>

namespace console::shared {

double seconds_to_next_blink(double seconds) {
  const double next = (std::floor(seconds / kCursorBlinkHalfPeriod) + 1) * kCursorBlinkHalfPeriod;
  return next - seconds;
}

int ms_to_next_blink(double seconds) {
  // Rounded up so the wait does not end before the blink: at 0.1 s, 33.3 ms are left and the
  // result is 34.
  return std::max(1, static_cast<int>(std::ceil(seconds_to_next_blink(seconds) * 1000)));
}

Redraw redraw_needed(const MachineState& state, std::uint32_t version, BlinkPhase phase, const DrawnScreen& drawn) {
  if (!drawn.valid || version != drawn.version) return Redraw::whole;
  const bool blinked = phase.text_on != drawn.phase.text_on || phase.cursor_on != drawn.phase.cursor_on;
  if (!blinked || !frame_blinks(state)) return Redraw::nothing;
  // The text's phase shows only where a character blinks.
  if (phase.text_on == drawn.phase.text_on || !text_blinks(state)) return Redraw::cursor_cell;
  return Redraw::whole;
}

}  // namespace console::shared
