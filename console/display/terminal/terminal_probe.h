#pragma once
// What the terminal can show beyond characters, from its own answers: the
// device attributes (4: sixel images), the kitty graphics protocol's query,
// and the size of a cell in pixels.
#include <string>
#include <string_view>

#include "console/settings.h"
#include "terminal_cells.h"

namespace console::terminal {

enum class ImageProtocol { none, sixel, kitty };

struct TerminalGraphics {
  ImageProtocol protocol = ImageProtocol::none;
  int cell_width = 0, cell_height = 0;  // pixels; 0 when the terminal does not say
};

// The questions, the primary device attributes last: every terminal answers
// that one, so its answer ends the wait.
inline constexpr std::string_view kGraphicsQueries =
    "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\"  // kitty: a 1 x 1 image, queried, not shown
    "\033[16t"                                  // the cell's size in pixels
    "\033[c";                                   // primary device attributes

// Reads the answers collected so far; `complete` tells whether the device
// attributes have come (nothing more will).
TerminalGraphics parse_graphics_answers(std::string_view answers, bool* complete = nullptr);

// Asks the terminal on `in` and `out` (in raw mode: the caller's modes are
// put back) and waits at most `seconds` for the answers. The cell size comes
// from the kernel's window size when the terminal keeps it there. `read`,
// when given, gets every byte read meanwhile: keys typed during the wait
// are among them (see StartupInput).
TerminalGraphics probe_terminal_graphics(int in, int out, double seconds, std::string* read = nullptr);

// What the environment says of the terminal: TERM, TERM_PROGRAM,
// VTE_VERSION, XTERM_VERSION, KONSOLE_VERSION.
struct TerminalNames {
  std::string term, program, vte_version, xterm_version, konsole_version;
};
TerminalNames terminal_names();

// What a sixel terminal is known to do beyond the standard: keep its colour
// registers from one image to the next (mlterm always, but for register 0;
// xterm once `start` tells it to, `end` giving back its own choice) and
// size an image by its pixels, as wide as they are high. A changed cell's
// image then needs neither registers nor raster attributes. A terminal not
// known for it gets every image complete in itself.
struct SixelTerminal {
  bool keeps_registers = false;
  std::string start, end;
};
SixelTerminal sixel_terminal(const TerminalNames& names);

// The characters the graphics screen is drawn with: the setting's, or for
// automatic sextants where the terminal draws them itself, whatever its
// font (kitty, WezTerm, foot, VTE from 0.64), else the quadrants every font
// has. A font cannot be asked what it has; behind tmux or screen the
// terminal is not known.
CellSymbols cell_symbols(TerminalCells setting, const TerminalNames& names);

}  // namespace console::terminal
