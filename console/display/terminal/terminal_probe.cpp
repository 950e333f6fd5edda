/*
 * Finds out what the terminal can draw, by asking it and by reading environment variables. The
 * probe switches the input out of line mode, writes the queries, and gathers bytes until the
 * parser reports the device attributes, time runs out or enough has come; then it restores the
 * saved modes. The parser keeps no state between calls, so it can be run again over the growing
 * buffer. Separately, the names taken from the environment decide how sixel images may be sent and
 * which cell characters to use.
 */
#include "terminal_probe.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace console::terminal {

namespace {
// The numbers of a control sequence's parameters "1;2;4".
std::vector<int> parameters(std::string_view text) {
  std::vector<int> out;
  int n = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      n = n * 10 + (c - '0');
      any = true;
      // Capping after each digit keeps the next step at 1000009 or less, so a long run of digits
      // cannot overflow an int.
      if (n > 100000) n = 100000;
    } else if (c == ';') {
      out.push_back(any ? n : 0);
      n = 0;
      any = false;
    }
  }
  // The last number has no semicolon after it. Empty parameters count as 0: "1;;4" gives 1, 0, 4,
  // and empty text gives a single 0.
  out.push_back(any ? n : 0);
  return out;
}
}  // namespace

TerminalGraphics parse_graphics_answers(std::string_view a, bool* complete) {
  TerminalGraphics g;
  bool done = false, sixel = false, kitty = false;
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    if (a[i] != '\033') continue;
    if (a[i + 1] == '_' && a.substr(i + 2, 1) == "G") {
      // ESC _ G i=31;OK ESC \  (an error text instead of OK: no images)
      const std::size_t end = a.find("\033\\", i + 2);
      // The answer's end has not arrived yet; a later call sees the longer buffer and parses it
      // from the start.
      if (end == std::string_view::npos) break;
      const std::string_view body = a.substr(i + 3, end - i - 3);
      const std::size_t semi = body.find(';');
      if (semi != std::string_view::npos && body.substr(semi + 1) == "OK" && body.substr(0, semi).find("i=31") != std::string_view::npos)
        kitty = true;
      i = end;
      continue;
    }
    if (a[i + 1] != '[') continue;
    std::size_t j = i + 2;
    while (j < a.size() && ((a[j] >= '0' && a[j] <= '9') || a[j] == ';' || a[j] == '?')) ++j;
    if (j >= a.size()) break;
    const std::string_view params = a.substr(i + 2, j - i - 2);
    if (a[j] == 'c' && !params.empty() && params[0] == '?') {
      const auto p = parameters(params.substr(1));
      // The first number is the terminal's class, so the search for 4 starts at the second:
      // "?62;4;22" means sixel, "?4" alone does not.
      for (std::size_t k = 1; k < p.size(); ++k) sixel = sixel || p[k] == 4;
      done = true;
    } else if (a[j] == 't') {
      const auto p = parameters(params);
      // Height comes before width: "6;16;8" is a cell 16 pixels high and 8 wide.
      if (p.size() == 3 && p[0] == 6 && p[1] > 0 && p[2] > 0) {
        g.cell_height = p[1];
        g.cell_width = p[2];
      }
    }
    i = j;
  }
  // The kitty protocol where the terminal has both: one image, never re-sent
  // as a whole screen of sixels.
  g.protocol = kitty ? ImageProtocol::kitty : sixel ? ImageProtocol::sixel : ImageProtocol::none;
  if (complete) *complete = done;
  return g;
}

TerminalGraphics probe_terminal_graphics(int in, int out, double seconds, std::string* read_bytes) {
  termios saved{};
  if (tcgetattr(in, &saved) != 0) return {};
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // With both at 0 a read returns at once with whatever is there; the waiting is left to poll,
  // which knows the time left.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in, TCSANOW, &raw);
  std::string answers;
  bool complete = false;
  if (write(out, kGraphicsQueries.data(), kGraphicsQueries.size()) == static_cast<ssize_t>(kGraphicsQueries.size())) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!complete && answers.size() < 4096) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{in, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[256];
      const ssize_t n = read(in, buf, sizeof buf);
      if (n <= 0) break;
      answers.append(buf, static_cast<std::size_t>(n));
      // An answer may be split between two reads, so the whole buffer is parsed each time, here
      // only for `complete`.
      parse_graphics_answers(answers, &complete);
    }
  }
  tcsetattr(in, TCSANOW, &saved);
  TerminalGraphics g = parse_graphics_answers(answers);
  if (read_bytes) *read_bytes = answers;
  winsize ws{};
  // The kernel's figures replace the answered cell size, but only when all four are set, which
  // also rules out dividing by zero: 1280 pixels over 80 columns gives 16.
  if (ioctl(out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
    g.cell_width = ws.ws_xpixel / ws.ws_col;
    g.cell_height = ws.ws_ypixel / ws.ws_row;
  }
  return g;
}

TerminalNames terminal_names() {
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  return {env("TERM"), env("TERM_PROGRAM"), env("VTE_VERSION"), env("XTERM_VERSION"), env("KONSOLE_VERSION")};
}

SixelTerminal sixel_terminal(const TerminalNames& n) {
  auto starts = [](const std::string& s, std::string_view with) { return s.rfind(with, 0) == 0; };
  if (starts(n.term, "mlterm")) return {true, "", ""};
  // xterm's name is passed on to what runs in it, other terminals started
  // from it too: those that pose as xterm and say who they are do not count.
  if (!n.xterm_version.empty() && starts(n.term, "xterm") && n.program.empty() && n.vte_version.empty() &&
      n.konsole_version.empty())
    return {true, "\033[?1070s\033[?1070l", "\033[?1070r"};  // DECRST 1070: no private registers, the mode saved first
  return {};
}

CellSymbols cell_symbols(TerminalCells setting, const TerminalNames& n) {
  switch (setting) {
    case TerminalCells::quadrant: return CellSymbols::quadrant;
    case TerminalCells::sextant: return CellSymbols::sextant;
    case TerminalCells::braille: return CellSymbols::braille;
    case TerminalCells::automatic: break;
  }
  auto starts = [](const std::string& s, std::string_view with) { return s.rfind(with, 0) == 0; };
  // Tested before the other names, which may still be set inside a multiplexer and would then
  // choose sextants.
  if (starts(n.term, "tmux") || starts(n.term, "screen") || n.program == "tmux") return CellSymbols::quadrant;
  // At most nine digits, so that std::stol below can neither throw nor overflow.
  const bool digits = !n.vte_version.empty() && n.vte_version.size() <= 9 &&
                      n.vte_version.find_first_not_of("0123456789") == std::string::npos;
  if (n.term == "xterm-kitty" || n.term == "foot" || starts(n.term, "foot-") || n.program == "WezTerm" ||
      (digits && std::stol(n.vte_version) >= 6400))
    return CellSymbols::sextant;
  return CellSymbols::quadrant;
}

}  // namespace console::terminal
