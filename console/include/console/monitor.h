#pragma once
// Monitors: the real displays of the machine. A monitor shows a machine
// state (a window, or the terminal), puts the keys the user types into the
// state's keyboard buffer and plays the speaker's tones; it runs in a thread
// of its own in the process that opens it.
//
// A program started by itself opens one through its display (TR5_DISPLAY
// window or terminal, no TR5_MACHINE). tr5 opens one on the shared state it
// creates and keeps it for the whole cycle; the programs it starts attach to
// that state and show nothing themselves:
//
//   console::MonitorOptions options;
//   options.disk_dir = disk_dir;                  // F12 screenshots go here
//   auto monitor = console::open_monitor(console::DisplayKind::window, state, options);
//   ... start each program with TR5_MACHINE=<region descriptor>, wait for it ...
//   if (monitor->switched_off()) stop the cycle;  // the window was closed
//
// Closing the window (or Ctrl+C, SIGINT, SIGTERM or SIGHUP in the terminal)
// switches the machine off: the state is switched off and a running program
// halts with console::MachineHalt at its next wait or keyboard read.
// Destroying the monitor closes the window or gives the terminal back.
// A terminal monitor owns the terminal: the programs it shows must not write
// to standard output or standard error while it is open.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/settings.h"
#include "console/state.h"

namespace console {

struct MonitorOptions {
  std::string disk_dir = ".";  // where F12 saves the screen as a PNG
  bool sound = true;           // false: no sound device is opened
  // Window: size of the picture in pixels (0: chosen from the desktop).
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  // Terminal: the characters graphics are drawn with (without images).
  TerminalCells terminal_cells = TerminalCells::automatic;
};

class Monitor {
 public:
  virtual ~Monitor() = default;
  // The user switched the machine off (closed the window, or a signal).
  virtual bool switched_off() const = 0;
  // Waits until the monitor has shown the state's current screen (tests).
  virtual void sync() = 0;
  // The last picture shown, as 0xRRGGBB pixels, whole window (window only;
  // tests). False when the monitor cannot tell.
  virtual bool last_frame(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    (void)pixels, (void)width, (void)height;
    return false;
  }
};

// A monitor cannot be opened (no graphical session, no terminal, built
// without SDL2 or ncursesw). The message says why, for the user.
class MonitorUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens a monitor of `kind` (window or terminal) on `state`, which must
// outlive it. Throws MonitorUnavailable.
std::unique_ptr<Monitor> open_monitor(DisplayKind kind, MachineState& state,
                                      const MonitorOptions& options = {});

// Whether this build has the window (SDL2) or the terminal (ncursesw).
bool monitor_built(DisplayKind kind);

// Gives the terminal back as it was before a terminal monitor took it (the
// normal screen, keypad and cursor modes, the input modes, standard error);
// nothing when no terminal monitor has it. Async-signal-safe, for a handler
// that ends the process; the monitor is of no use afterwards.
void restore_terminal_now();

}  // namespace console
