// What the terminal's answers say it can show.
#include <gtest/gtest.h>

#include "terminal/terminal_probe.h"

namespace {

using namespace console::terminal;

// Feeds each answer string to the parser in one piece, with no terminal involved, and checks the
// protocol, the cell size and the completeness flag separately, since a partial answer can still
// give some of them.
TEST(TerminalProbe, AnswersGiveTheImageProtocolAndTheCellSize) {
  struct Case {
    const char* name;
    std::string answers;
    // True once a whole device attributes reply, ending in c, is among the answers; a cell size
    // alone leaves it false.
    bool complete;
    ImageProtocol protocol;
    // In pixels, 0 where no size was reported. The reply gives the height first: 6;13;6t is a cell
    // 6 wide and 13 high.
    int cell_width, cell_height;
  };
  // An OK to the kitty query wins over sixel; a refusal falls back to the attributes. Sixel is a 4
  // after the first parameter, so ?62;4c has it and ?4c does not, and ?63;4 without its final c
  // counts for nothing.
  const Case cases[] = {
      {"xterm -ti vt340", "\033[6;13;6t\033[?63;1;2;4;6;9;15;22c", true, ImageProtocol::sixel, 6, 13},
      {"plain xterm", "\033[6;17;9t\033[?64;1;2;6;9;15;16;17;18;21;22;28c", true, ImageProtocol::none, 9, 17},
      {"kitty", "\033_Gi=31;OK\033\\\033[6;20;10t\033[?62;c", true, ImageProtocol::kitty, 10, 20},
      {"kitty and sixel", "\033_Gi=31;OK\033\\\033[?62;4c", true, ImageProtocol::kitty, 0, 0},
      {"a refused image", "\033_Gi=31;ENOTSUPPORTED:no\033\\\033[?62;4c", true, ImageProtocol::sixel, 0, 0},
      {"tmux", "\033[?1;2c", true, ImageProtocol::none, 0, 0},
      {"the attributes not yet in", "\033[6;13;6t", false, ImageProtocol::none, 6, 13},
      {"cut short", "\033[?63;4", false, ImageProtocol::none, 0, 0},
      {"a 4 that is the class", "\033[?4c", true, ImageProtocol::none, 0, 0},
      {"noise", "abc\033[\033_G", false, ImageProtocol::none, 0, 0},
  };
  for (const Case& c : cases) {
    // Set anew for each row, so a true from one row cannot carry over into the next.
    bool complete = false;
    const TerminalGraphics g = parse_graphics_answers(c.answers, &complete);
    EXPECT_EQ(complete, c.complete) << c.name;
    EXPECT_EQ(g.protocol, c.protocol) << c.name;
    EXPECT_EQ(g.cell_width, c.cell_width) << c.name;
    EXPECT_EQ(g.cell_height, c.cell_height) << c.name;
  }
}

// The cells asked for are the cells used; left to the terminal, sextants
// only where it is known to draw them itself.
TEST(TerminalProbe, CellSymbolsFromTheSettingOrTheTerminal) {
  struct Case {
    console::TerminalCells setting;
    // Filled by position, all strings: the terminal's name, the program, then the VTE version. A
    // value one place off still compiles but tests another rule.
    TerminalNames names;
    CellSymbols symbols;
  };
  using console::TerminalCells;
  // A setting other than automatic wins even under tmux. For automatic, VTE 6400 gets sextants and
  // 6203 does not, and 7006x is refused whole rather than read as 7006.
  const Case cases[] = {
      {TerminalCells::quadrant, {"xterm-kitty", "", "", "", ""}, CellSymbols::quadrant},
      {TerminalCells::sextant, {"xterm", "", "", "", ""}, CellSymbols::sextant},
      {TerminalCells::braille, {"tmux-256color", "tmux", "", "", ""}, CellSymbols::braille},
      {TerminalCells::automatic, {"xterm-kitty", "", "", "", ""}, CellSymbols::sextant},
      {TerminalCells::automatic, {"xterm-256color", "WezTerm", "", "", ""}, CellSymbols::sextant},
      {TerminalCells::automatic, {"foot", "", "", "", ""}, CellSymbols::sextant},
      {TerminalCells::automatic, {"foot-extra", "", "", "", ""}, CellSymbols::sextant},
      {TerminalCells::automatic, {"xterm-256color", "", "7006", "", ""}, CellSymbols::sextant},
      {TerminalCells::automatic, {"xterm-256color", "", "6400", "", ""}, CellSymbols::sextant},
      {TerminalCells::automatic, {"xterm-256color", "", "6203", "", ""}, CellSymbols::quadrant},
      {TerminalCells::automatic, {"xterm-256color", "", "7006x", "", ""}, CellSymbols::quadrant},
      {TerminalCells::automatic, {"xterm", "", "", "", ""}, CellSymbols::quadrant},
      {TerminalCells::automatic, {"linux", "", "", "", ""}, CellSymbols::quadrant},
      {TerminalCells::automatic, {"", "", "", "", ""}, CellSymbols::quadrant},
      // Behind a multiplexer the terminal it runs in is not known.
      {TerminalCells::automatic, {"tmux-256color", "tmux", "7006", "", ""}, CellSymbols::quadrant},
      {TerminalCells::automatic, {"screen-256color", "WezTerm", "", "", ""}, CellSymbols::quadrant},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cell_symbols(c.setting, c.names), c.symbols)
        << static_cast<int>(c.setting) << " " << c.names.term << " " << c.names.program << " " << c.names.vte_version;
}

// Only the sixel terminals known to keep their colour registers from one
// image to the next are sent images without them: behind a multiplexer,
// or in another terminal started from an xterm (whose name it passes on),
// each image is complete in itself.
TEST(TerminalProbe, SixelRegistersAreKeptOnlyWhereTheTerminalIsKnownToKeepThem) {
  struct Case {
    TerminalNames names;
    bool keeps;
    // Bytes expected in the result's start and end. For xterm, start saves a private mode (s) and
    // switches it off (l), and end restores the saved value (r); mlterm keeps its registers with
    // both empty.
    const char* start;
    const char* end;
  };
  // An xterm version counts only beside an xterm name and with the other three variables empty, as
  // it may be inherited. The mlterm name is enough alone, even with such a version beside it. A
  // wrong true would leave later images painting with registers never set.
  const Case cases[] = {
      {{"xterm", "", "", "XTerm(379)", ""}, true, "\033[?1070s\033[?1070l", "\033[?1070r"},
      {{"xterm-256color", "", "", "XTerm(390)", ""}, true, "\033[?1070s\033[?1070l", "\033[?1070r"},
      {{"mlterm", "", "", "", ""}, true, "", ""},
      {{"mlterm-256color", "", "", "XTerm(379)", ""}, true, "", ""},
      {{"xterm", "", "", "", ""}, false, "", ""},
      {{"xterm-256color", "WezTerm", "", "XTerm(379)", ""}, false, "", ""},
      {{"xterm-256color", "", "7600", "XTerm(379)", ""}, false, "", ""},
      {{"xterm-256color", "", "", "XTerm(379)", "230805"}, false, "", ""},
      {{"foot", "", "", "XTerm(379)", ""}, false, "", ""},
      {{"tmux-256color", "tmux", "", "XTerm(379)", ""}, false, "", ""},
      {{"screen", "", "", "XTerm(379)", ""}, false, "", ""},
      {{"", "", "", "", ""}, false, "", ""},
  };
  for (const Case& c : cases) {
    const SixelTerminal s = sixel_terminal(c.names);
    // The version is printed too, because rows with the same terminal name differ only in the
    // other variables.
    EXPECT_EQ(s.keeps_registers, c.keeps) << c.names.term << " " << c.names.xterm_version;
    EXPECT_EQ(s.start, c.start) << c.names.term;
    EXPECT_EQ(s.end, c.end) << c.names.term;
  }
}

}  // namespace
