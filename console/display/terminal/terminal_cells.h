#pragma once
// The machine's screen as a grid of terminal cells: CP437 glyphs as their
// Unicode characters, the 16 CGA colours, and the graphics screen in block
// characters. No curses here, so every cell can be checked.
#include <cstdint>
#include <limits>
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

// A rectangle of terminal cells (0-based).
struct CellRect {
  int row = 0, col = 0, rows = 0, cols = 0;
  bool operator==(const CellRect&) const = default;
};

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
  // Graphics shown as an image (see terminal_image.h): the cells it covers,
  // blank here. Empty when the picture is in the cells.
  CellRect image;
  TermCell& at(int r, int c) { return cells[static_cast<std::size_t>(r) * cols + c]; }
  const TermCell& at(int r, int c) const { return cells[static_cast<std::size_t>(r) * cols + c]; }
};

// The characters the graphics screen is drawn with, as the terminal's font
// has them: quadrants (every font), sextants, Braille dots.
enum class CellSymbols { quadrant, sextant, braille };

// The smallest terminal the disk is shown in; below it, a message.
inline constexpr int kMinColumns = 80;
inline constexpr int kMinRows = kTextRows - 1;

// The cells the graphics screen takes in a terminal of `cols` x `rows`
// (at least 80 x 24): as many as fit with the picture within a quarter of
// 4:3 on cells `cell_aspect` times as high as wide, so a larger terminal
// shows a finer picture.
CellRect graphics_cells(int cols, int rows, double cell_aspect = 2.0);

// How the monitor shows the screen, kept from one picture to the next: a
// terminal of 24 rows shows a text screen's 24 of 25 rows, following the
// cursor or the latest change, and says once that row 25 is out of view;
// a graphics screen it shows whole.
class TerminalView {
 public:
  // `cell_aspect`: height / width of the terminal's cells (2 when unknown).
  // `symbols`: what the graphics screen is drawn with.
  explicit TerminalView(double cell_aspect = 2.0, CellSymbols symbols = CellSymbols::quadrant)
      : cell_aspect_(cell_aspect), symbols_(symbols) {}

  // The picture for a terminal of `cols` x `rows` at `seconds` (any clock
  // that only goes forward); `image`: the graphics screen may be an image
  // covering these cells (empty: in cells).
  TermScreen compose(const MachineState& state, int cols, int rows, double seconds = 0,
                     const CellRect& image = {});
  // When the picture changes by itself (the note goes), on the same clock.
  double changes_at() const { return note_until_ > 0 ? note_until_ : std::numeric_limits<double>::infinity(); }

  static constexpr double kNoteSeconds = 4.0;
  static constexpr const char* kNote = " Row 25 of the screen is hidden: the terminal has 24 rows. ";

 private:
  void follow_changes(const MachineState& state);

  void compose_screen(const MachineState& state, TermScreen& t);

  double cell_aspect_;
  CellSymbols symbols_;
  int top_ = 0;  // first machine row shown in a 24-row terminal
  std::vector<std::uint64_t> row_sums_;  // of the screen last composed, per machine row
  bool noted_ = false;
  double note_until_ = 0;
};

// The picture of the graphics screen in the cells `area` of `t`, its
// characters left out: each part of a cell (2 x 2 quadrants, 2 x 3
// sextants, 2 x 4 dots) takes the rarest pixel value under it, so a
// one-pixel line or cursor stays in view however many pixels a cell covers.
// Characters (those printed, and a character cell whose 8 x 8 pixels are
// exactly one glyph in two colours) come over it as letters.
void paint_picture(const MachineState& state, TermScreen& t, const CellRect& area, CellSymbols symbols);

// How a terminal without colours shows a cell, as the monochrome adapter
// shows attributes: a colour other than the page's background is lit; a
// lit background is reverse video (the highlight, inverse), intensity is
// bold, blue on black is underlined, and a cell with nothing lit is blank.
struct MonoLook {
  bool bold = false, reverse = false, underline = false, hidden = false;
  bool operator==(const MonoLook&) const = default;
};
MonoLook mono_look(const TermCell& cell, std::uint8_t page_background);
// The background most cells of `t` have.
std::uint8_t page_background(const TermScreen& t);

// The picture in a fresh view (tests).
TermScreen compose(const MachineState& state, int cols, int rows, CellSymbols symbols = CellSymbols::quadrant);

// The Unicode character a text cell shows (code 0 as a blank).
char32_t cell_character(std::uint8_t code);

// The block character for a 2 x 2 group of pixels; `mask` bit 0 top left,
// 1 top right, 2 bottom left, 3 bottom right set = foreground.
char32_t quadrant_character(int mask);
// The same for 2 x 3 sextants (bits row by row from the top left) and 2 x 4
// Braille dots (likewise); `block_character` the one of `symbols`.
char32_t sextant_character(int mask);
char32_t braille_character(int mask);
char32_t block_character(CellSymbols symbols, int mask);

}  // namespace console::terminal
