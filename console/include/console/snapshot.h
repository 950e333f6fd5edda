#pragma once
// Snapshots of the screen: the JSON and PNG files of the headless display.
#include <array>
#include <string>
#include <vector>

#include "console/state.h"

namespace console {

struct Snapshot {
  std::string name;
  std::string mode;  // "text80", "text40" or "graphics"
  double time = 0;
  std::array<std::string, kTextRows> text;  // UTF-8, one character a cell
  std::array<std::string, kTextRows> attr;  // two hex digits a cell
  int cursor_row = 1;
  int cursor_col = 1;
  bool cursor_visible = false;
  int border = 0;
  std::vector<std::string> pixels;  // graphics only: 200 rows of 320 digits
  // With the reader on: what it said after the last key.
  bool has_speech = false;
  std::string speech;

  // The character of a cell as UTF-8 (row and column from 1).
  std::string char_at(int row, int col) const;
  // The attribute byte of a cell.
  int attr_at(int row, int col) const;
  // `len` characters of a row from a column.
  std::string text_at(int row, int col, int len) const;
};

Snapshot take_snapshot(const MachineState& state, const std::string& name, double time);
std::string snapshot_json(const Snapshot& snapshot);
// RGB pixels of the screen as the window shows it (blinking text shown),
// 640 x 400: each text80 cell 8 x 16, each graphics pixel 2 x 2.
std::vector<unsigned char> render_rgb(const MachineState& state, int& width, int& height);
// Each file whole or not at all: a write that fails (a full disk) leaves the
// old file and throws std::runtime_error saying why.
void write_png(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height);
// Writes NAME.json and NAME.png into `dir`.
void write_snapshot_files(const MachineState& state, const Snapshot& snapshot, const std::string& dir);

// The 16 colours of the CGA as RGB.
struct Rgb {
  unsigned char r, g, b;
};
Rgb cga_colour(int index);
// The CGA colour (0-15) of each pixel value of the graphics screen: the
// background, then the three of the palette chosen.
std::array<int, 4> pixel_colours(const MachineState& state);
// The 8 x 8 glyph of a code: one byte a row, bit 7 leftmost.
const std::array<unsigned char, 8>& glyph(unsigned char code);

}  // namespace console
