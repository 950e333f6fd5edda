#pragma once
// Choosing the region of a new figure on a picture: the cursor, the zoom
// window and its confirmation.
#include "console/machine.h"
#include "figure.h"

namespace plotfrac {

struct CursorState {
  int x = 10;  // screen pixel of the cursor, 3-197
  int y = 10;
  int x2 = 0;  // right and bottom edge of the zoom window; 0 when none is open
  int y2 = 0;
  double step = 0;       // plane distance between neighbouring pixels of the picture
  double origin_re = 0;  // the row just above the cursor
  double origin_im = 0;  // the column just left of the cursor
  double width = 0;      // side of the zoom window in plane units
  int under_colour = 0;  // picture colour under the cursor
  console::PixelBlock saved_block;
};

// The cursor at (10, 10) on a picture of the given origin and step.
CursorState cursor_on_picture(double origin_re, double origin_im, double step);

// Menu entry 1: the overview picture "GRAFICO" and the cursor on it.
Page zoom_on_overview(console::Machine& m);

// Moves the cursor until ESC or a computed figure; leaves the screen in
// 80-column text mode (or ends the program).
Page cursor_mode(console::Machine& m, CursorState& cursor);

enum class WindowResult { closed, plotted, end };
WindowResult window_mode(console::Machine& m, CursorState& cursor);
WindowResult confirm_window(console::Machine& m, const CursorState& cursor);

// The overview figure: origin -2 - 1.25i, 1/78 rounded to 16 places.
inline constexpr double kOverviewStep = 0.0128205128205128;
inline constexpr double kOverviewOriginRe = -2;
inline constexpr double kOverviewOriginIm = -1.25;

}  // namespace plotfrac
