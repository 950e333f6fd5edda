#pragma once
// What every page of the program shares: the colour roles, the frame, the
// separator line and the prompt that waits for Enter.
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/frame.h"
#include "console/machine.h"

namespace prevo {

enum class Role { title, normal, highlight };

// Colour or monochrome, chosen once at start. Monochrome takes its colours
// from the attribute found at (1, 1) after the first clear.
struct ColourScheme {
  bool colour = true;
  int f = 7;  // monochrome foreground
  int b = 0;  // monochrome background

  // F and B from the attribute read at start.
  static ColourScheme monochrome_from(int attribute);
  void apply(console::Screen& screen, Role role) const;
};

// The double-line frame of rows 1-22, columns 3-75. Clears nothing.
struct PageFrame {
  static void draw(console::Screen& screen);
};

// 71 single lines from column 4 to 74.
struct SeparatorLine {
  static void draw(console::Screen& screen, int row);
};

// Every page begins with a clear screen and the frame.
void begin_page(console::Screen& screen);

using console::blanks;
using console::FrameLine;
using console::repeat;

// Reads keys without echo until Enter.
void read_until_enter(console::Keyboard& keyboard);
// The prompt on row 23, then Enter.
void wait_for_enter(console::Machine& machine);

inline constexpr int kMessageRow = 23;

}  // namespace prevo
