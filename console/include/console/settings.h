#pragma once
// The machine settings: read from the environment by the console only.
#include <string>


namespace console {

// web: the page of the browser build, which shows every machine of its cycle.
enum class DisplayKind { window, terminal, headless, web };
// How the printer file holds the letters: UTF-8 for any editor, or the
// printer's own CP437 bytes.
enum class PrinterEncoding { utf8, cp437 };
// What the terminal display draws the graphics screen with where it shows
// no images: block characters the terminal's font has. automatic: sextants
// in terminals known to draw them themselves, else quadrants (every font).
enum class TerminalCells { automatic, quadrant, sextant, braille };

struct Settings {
  DisplayKind display = DisplayKind::headless;
  int memory_kb = 640;           // TR5_MEMORY_KB
  bool mono_adapter = false;     // TR5_ADAPTER=mono
  std::string printer;           // TR5_PRINTER: a file, or "off"
  PrinterEncoding printer_encoding = PrinterEncoding::utf8;  // TR5_PRINTER_ENCODING
  bool sound = true;             // TR5_SOUND: the host's audio (the sound log records either way)
  TerminalCells terminal_cells = TerminalCells::automatic;  // TR5_TERMINAL_CELLS
  std::string keys_file;         // TR5_KEYS
  std::string keys_script;       // the script itself (tests), used when set
  std::string snapshots_dir;     // TR5_SNAPSHOTS; empty: keep in memory only
  std::string sound_log;         // TR5_SOUND_LOG
  std::string record_file;       // TR5_RECORD: the key script the session is written to
  bool speak = false;            // TR5_SPEAK=1: the reader says what changed
  std::string disk_dir = ".";    // the current directory of the programs
};

// The settings of machine_settings() (setting_table.h). Throws
// std::invalid_argument with a clear message for a bad value.
Settings settings_from_environment();

// Whether the host's audio plays, from TR5_SOUND (on, off, or empty: not
// set). Sound plays where the display runs, so the terminal display over SSH
// stays silent unless told: its speakers are the far machine's.
bool sound_wanted(const std::string& setting, DisplayKind display);

}  // namespace console
