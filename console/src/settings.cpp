/*
 * Gathers the machine's settings from the environment into one Settings value. Each variable
 * passes through the setting table, so a bad value throws before a Settings is returned. The
 * display is settled first, because the defaults for sound and for the snapshot folder depend on
 * it.
 */
#include "console/settings.h"

#include "console/setting_table.h"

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

// A graphical session wins over a terminal. Both input and output must be a terminal, so a run
// with either one redirected is headless.
DisplayKind default_display() {
  if (!env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty()) return DisplayKind::window;
  if (isatty(STDOUT_FILENO) && isatty(STDIN_FILENO)) return DisplayKind::terminal;
  return DisplayKind::headless;
}

}  // namespace

// An explicit setting decides alone. Without one, sound is off only on the terminal display in an
// SSH session.
bool sound_wanted(const std::string& setting, DisplayKind display) {
  if (!setting.empty()) return setting == "on";
  return !(display == DisplayKind::terminal && !env("SSH_CONNECTION").empty());
}

Settings settings_from_environment() {
  Settings s;
  // Kept as text until the end: empty means that nobody chose, which the last check tells apart
  // from a headless display asked for by name.
  const std::string display = setting_from_environment("TR5_DISPLAY");
  s.display = display == "window"     ? DisplayKind::window
              : display == "terminal" ? DisplayKind::terminal
              : display == "headless" ? DisplayKind::headless
                                      : default_display();
  // The table lets through only digits up to 65535 and falls back to "640", so std::stoi always
  // has a number to read.
  s.memory_kb = std::stoi(setting_from_environment("TR5_MEMORY_KB"));
  s.mono_adapter = setting_from_environment("TR5_ADAPTER") == "mono";
  s.printer = setting_from_environment("TR5_PRINTER");
  if (setting_from_environment("TR5_PRINTER_ENCODING") == "cp437") s.printer_encoding = PrinterEncoding::cp437;
  s.sound = sound_wanted(setting_from_environment("TR5_SOUND"), s.display);
  const std::string cells = setting_from_environment("TR5_TERMINAL_CELLS");
  s.terminal_cells = cells == "quadrant"  ? TerminalCells::quadrant
                     : cells == "sextant" ? TerminalCells::sextant
                     : cells == "braille" ? TerminalCells::braille
                                          : TerminalCells::automatic;
  s.keys_file = setting_from_environment("TR5_KEYS");
  s.snapshots_dir = setting_from_environment("TR5_SNAPSHOTS");
  // Only a headless run gets the current folder by default; on other displays the folder stays
  // empty.
  if (s.snapshots_dir.empty() && s.display == DisplayKind::headless) s.snapshots_dir = ".";
  s.sound_log = setting_from_environment("TR5_SOUND_LOG");
  s.record_file = setting_from_environment("TR5_RECORD");
  s.speak = setting_from_environment("TR5_SPEAK") == "1";
  // Headless only for want of a window or a terminal, and no script to play:
  // a run would show nothing to anyone.
  if (display.empty() && s.display == DisplayKind::headless && s.keys_file.empty() && env("TR5_MACHINE").empty())
    throw std::invalid_argument(
        "nothing to show: there is no graphical session, no terminal and no key script; choose a display "
        "with --display window or --display terminal (TR5_DISPLAY), or play a key script on the headless "
        "display with TR5_KEYS=FILE");
  return s;
}

}  // namespace console
