#pragma once
// When a monitor redraws: the blink's clock, and what of the screen a look
// at it must redraw. The window and the page decide alike.
#include <cstdint>

#include "console/state.h"
#include "picture.h"

namespace console::shared {

// Seconds from `seconds` to the cursor's next blink (the text blinks on
// every other one).
double seconds_to_next_blink(double seconds);
// The same in whole milliseconds, at least 1.
int ms_to_next_blink(double seconds);

// What a monitor drew last: the screen's version and the blink's phase.
struct DrawnScreen {
  bool valid = false;
  std::uint32_t version = 0;
  BlinkPhase phase{};
};

enum class Redraw { nothing, cursor_cell, whole };
// What a look at `state`, its screen at `version`, at the blink's `phase`
// redraws of `drawn`: all of a changed screen; at a blink the cursor's cell
// alone, or all where characters blink; else nothing.
Redraw redraw_needed(const MachineState& state, std::uint32_t version, BlinkPhase phase, const DrawnScreen& drawn);

}  // namespace console::shared
