/*
 * Opens the monitor for a display kind, as far as the build includes it, and wraps it in a
 * realtime display. A kind that cannot be shown is reported as MonitorUnavailable, which
 * make_realtime_display answers with the terminal in place of a window, or passes on as
 * invalid_argument.
 */
#include "console/monitor.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "realtime_display.h"
#include "realtime_factory.h"
#ifdef TR5_HAVE_SDL2
#include "sdl_module.h"
#endif
#ifdef TR5_HAVE_NCURSESW
#include "../terminal/terminal_monitor.h"
#endif

namespace console {

// Cases exist only for the libraries built in, so a kind left out falls to the default, as
// headless and web do.
bool monitor_built(DisplayKind kind) {
  switch (kind) {
#ifdef TR5_HAVE_SDL2
    case DisplayKind::window: return true;
#endif
#ifdef TR5_HAVE_NCURSESW
    case DisplayKind::terminal: return true;
#endif
    default: return false;
  }
}

void restore_terminal_now() {
#ifdef TR5_HAVE_NCURSESW
  terminal::restore_now_for_signal();
#endif
}

std::unique_ptr<Monitor> open_monitor(DisplayKind kind, MachineState& state, const MonitorOptions& options) {
  switch (kind) {
    case DisplayKind::window:
#ifdef TR5_HAVE_SDL2
      return realtime::open_window_through_module(state, options);
#else
      throw MonitorUnavailable("this build has no window display (it was built without SDL2: install libsdl2-dev)");
#endif
    case DisplayKind::terminal:
#ifdef TR5_HAVE_NCURSESW
      return terminal::open_terminal_monitor(state, options);
#else
      throw MonitorUnavailable(
          "this build has no terminal display (it was built without ncursesw: install libncurses-dev)");
#endif
    case DisplayKind::headless:
    case DisplayKind::web: break;
  }
  throw MonitorUnavailable("the headless display has no monitor");
}

namespace realtime {

std::unique_ptr<Display> make_realtime_display(MachineState& state, const Screen& screen, const Settings& settings) {
  // A program handed a machine it did not create opens no monitor; the null one makes
  // RealtimeDisplay watch its parent process instead.
  if (settings.machine_fd >= 0 && !settings.create_shared)
    return std::make_unique<RealtimeDisplay>(state, nullptr, &screen);
  MonitorOptions options;
  options.disk_dir = settings.disk_dir.empty() ? "." : settings.disk_dir;
  options.terminal_cells = settings.terminal_cells;
  try {
    return std::make_unique<RealtimeDisplay>(state, open_monitor(settings.display, state, options), &screen);
  } catch (const MonitorUnavailable& e) {
    // Only a window falls back, and only when input and output are both terminals: with output
    // sent to a pipe, the error is thrown instead.
    if (settings.display == DisplayKind::window && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) &&
        monitor_built(DisplayKind::terminal)) {
      std::fprintf(stderr, "%s; using the terminal\n", e.what());
      try {
        return std::make_unique<RealtimeDisplay>(state, open_monitor(DisplayKind::terminal, state, options), &screen);
      } catch (const MonitorUnavailable& t) {
        // The reason given is now the terminal's; the window's was already printed.
        throw std::invalid_argument(t.what());
      }
    }
    throw std::invalid_argument(std::string(e.what()) + "; TR5_DISPLAY=headless runs without one");
  }
}

}  // namespace realtime
}  // namespace console
