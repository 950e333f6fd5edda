#pragma once
// The machine's screen as a grid of terminal cells: CP437 glyphs as their
// Unicode characters, the 16 CGA colours, and the graphics screen in block
// characters. No curses here, so every cell can be checked.
#include <cstdint>
#include <string>
#include <vector>

#include "console/state.h"

namespace console::terminal {

struct TermCell {
  char32_t ch = U' ';
  std::uint8_t fg = 7;  // CGA colours 0-15
  std::uint8_t bg = 0;
  bool blink = false;
  bool operator==(const TermCell&) const = default;
};

enum class GraphicsDetail { half_blocks, quadrants, coarse, too_small };
// How finely a terminal of `cols` x `rows` can draw the 320 x 200 screen.
GraphicsDetail graphics_detail(int cols, int rows);

struct TermScreen {
  int cols = 0;
  int rows = 0;
  std::vector<TermCell> cells;  // rows x cols
  // Cursor in terminal coordinates (0-based), when the program shows one.
  bool cursor_shown = false;
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_block = false;  // else an underline
  std::string message;        // set instead of the picture when it does not fit
  TermCell& at(int r, int c) { return cells[static_cast<std::size_t>(r) * cols + c]; }
  const TermCell& at(int r, int c) const { return cells[static_cast<std::size_t>(r) * cols + c]; }
};

// The picture for a terminal of `cols` x `rows`, centred; too small a
// terminal gets a short message in the middle instead.
TermScreen compose(const MachineState& state, int cols, int rows);

// The Unicode character a text cell shows (code 0 as a blank).
char32_t cell_character(std::uint8_t code);

// The block character for a 2 x 2 group of pixels; `mask` bit 0 top left,
// 1 top right, 2 bottom left, 3 bottom right set = foreground.
char32_t quadrant_character(int mask);

}  // namespace console::terminal
