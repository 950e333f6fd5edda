#include "console/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace console {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

DisplayKind default_display() {
  if (!env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty()) return DisplayKind::window;
  if (isatty(STDOUT_FILENO) && isatty(STDIN_FILENO)) return DisplayKind::terminal;
  return DisplayKind::headless;
}

// A descriptor tr5 handed on: a number of one that is open.
int descriptor(const char* name) {
  const std::string value = env(name);
  if (value.empty()) return -1;
  const bool digits = value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos;
  const int fd = digits ? std::stoi(value) : -1;
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0)
    throw std::invalid_argument(std::string(name) + " must be the number of a descriptor tr5 handed on, not '" +
                                value + "'");
  return fd;
}

}  // namespace

Settings settings_from_environment() {
  Settings s;
  std::string display = env("TR5_DISPLAY");
  if (display.empty())
    s.display = default_display();
  else if (display == "window")
    s.display = DisplayKind::window;
  else if (display == "terminal")
    s.display = DisplayKind::terminal;
  else if (display == "headless")
    s.display = DisplayKind::headless;
  else
    throw std::invalid_argument("TR5_DISPLAY must be window, terminal or headless, not '" + display + "'");

  std::string memory = env("TR5_MEMORY_KB");
  if (!memory.empty()) {
    std::size_t used = 0;
    long kb = -1;
    try {
      kb = std::stol(memory, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != memory.size() || kb < 0 || kb > 65535)
      throw std::invalid_argument("TR5_MEMORY_KB must be a number of kilobytes from 0 to 65535, not '" + memory + "'");
    s.memory_kb = static_cast<int>(kb);
  }

  std::string adapter = env("TR5_ADAPTER");
  if (adapter == "mono")
    s.mono_adapter = true;
  else if (!adapter.empty() && adapter != "colour" && adapter != "color")
    throw std::invalid_argument("TR5_ADAPTER must be colour or mono, not '" + adapter + "'");

  s.printer = env("TR5_PRINTER");
  const std::string encoding = env("TR5_PRINTER_ENCODING");
  if (encoding == "cp437")
    s.printer_encoding = PrinterEncoding::cp437;
  else if (!encoding.empty() && encoding != "utf8" && encoding != "utf-8")
    throw std::invalid_argument("TR5_PRINTER_ENCODING must be utf8 or cp437, not '" + encoding + "'");
  const std::string cells = env("TR5_TERMINAL_CELLS");
  if (cells == "quadrant")
    s.terminal_cells = TerminalCells::quadrant;
  else if (cells == "sextant")
    s.terminal_cells = TerminalCells::sextant;
  else if (cells == "braille")
    s.terminal_cells = TerminalCells::braille;
  else if (!cells.empty() && cells != "auto")
    throw std::invalid_argument("TR5_TERMINAL_CELLS must be auto, quadrant, sextant or braille, not '" + cells + "'");
  s.keys_file = env("TR5_KEYS");
  s.snapshots_dir = env("TR5_SNAPSHOTS");
  if (s.snapshots_dir.empty() && s.display == DisplayKind::headless) s.snapshots_dir = ".";
  s.sound_log = env("TR5_SOUND_LOG");
  // Headless only for want of a window or a terminal, and no script to play:
  // a run would show nothing to anyone.
  if (display.empty() && s.display == DisplayKind::headless && s.keys_file.empty() && env("TR5_MACHINE").empty())
    throw std::invalid_argument(
        "nothing to show: there is no graphical session, no terminal and no key script; choose a display "
        "with --display window or --display terminal (TR5_DISPLAY), or play a key script on the headless "
        "display with TR5_KEYS=FILE");
  s.machine_fd = descriptor("TR5_MACHINE");
  s.keys_fd = descriptor("TR5_KEY_SCRIPT_FD");
  return s;
}

}  // namespace console
