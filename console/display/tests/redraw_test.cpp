// When the window and the page redraw: the blink's clock, and what a look
// at the screen redraws of what was drawn.
#include <gtest/gtest.h>

#include "console/machine.h"
#include "shared/redraw.h"

namespace {

using namespace console;
using shared::BlinkPhase;
using shared::DrawnScreen;
using shared::Redraw;

TEST(BlinkClock, NextBlinkOfTheCursor) {
  // Half a blink is a little over 133 ms, the time the cursor stays on or off before it flips.
  const double half = shared::kCursorBlinkHalfPeriod;
  EXPECT_DOUBLE_EQ(shared::seconds_to_next_blink(0), half);
  EXPECT_NEAR(shared::seconds_to_next_blink(half + 0.05), half - 0.05, 1e-12);
  const struct {
    double seconds;
    int ms;
  } cases[] = {{0, 134}, {0.1, 34}, {half - 0.0001, 1}, {half - 0.00000001, 1}, {10 * half + 0.001, 133}};
  // Milliseconds are rounded up: 0.1 s into a half period leaves about 33.3 ms, so 34. Rounded
  // down, a wait would end before the flip, and with 0.01 ms left it would be no wait at all.
  for (const auto& c : cases) EXPECT_EQ(shared::ms_to_next_blink(c.seconds), c.ms) << c.seconds;
}

TEST(Redraw, WhatALookRedraws) {
  enum Screen { still, cursor, blinking_text, graphics };
  // Each pair is the text's phase, then the cursor's.
  const BlinkPhase on{true, true}, cursor_off{true, false}, text_off{false, true}, both_off{false, false};
  const struct {
    const char* what;
    Screen screen;
    bool drawn;
    // With drawn false the version matches and the phases are equal, so the flag alone must force
    // the whole redraw.
    bool new_version;
    BlinkPhase drawn_phase, phase;
    Redraw redraw;
  } cases[] = {
      {"nothing drawn yet", still, false, false, on, on, Redraw::whole},
      {"a new screen", still, true, true, on, on, Redraw::whole},
      {"the same screen at the same phase", cursor, true, false, on, on, Redraw::nothing},
      {"a blink on a screen that does not blink", still, true, false, on, both_off, Redraw::nothing},
      {"a blink on the graphics screen", graphics, true, false, on, both_off, Redraw::nothing},
      {"the cursor blinks", cursor, true, false, on, cursor_off, Redraw::cursor_cell},
      {"the text's phase without a blinking character", cursor, true, false, cursor_off, text_off, Redraw::cursor_cell},
      {"the text blinks", blinking_text, true, false, on, text_off, Redraw::whole},
      {"only the cursor blinks beside blinking text", blinking_text, true, false, on, cursor_off, Redraw::cursor_cell},
      {"a new screen at a blink", blinking_text, true, true, on, text_off, Redraw::whole},
  };
  for (const auto& c : cases) {
    Settings s;
    Machine m(s, "t");
    // Blinking text keeps its cursor too, so that one screen can show either blink calling for a
    // different redraw.
    m.screen().show_cursor(c.screen == cursor || c.screen == blinking_text);
    if (c.screen == blinking_text) {
      // 31 is 15 plus 16, the blinking form of colour 15.
      m.screen().color(31, 4);
      m.screen().print_at(1, 1, "X");
    }
    if (c.screen == graphics) m.screen().set_mode(VideoMode::graphics);
    // Read after all the drawing above, so that version - 1 is the only thing that makes a screen
    // count as new.
    const std::uint32_t version = m.state().screen_version.load();
    const DrawnScreen drawn{c.drawn, c.new_version ? version - 1 : version, c.drawn_phase};
    EXPECT_EQ(shared::redraw_needed(m.state(), version, c.phase, drawn), c.redraw) << c.what;
  }
}

}  // namespace
