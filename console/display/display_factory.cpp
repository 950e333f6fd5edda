/*
 * Turns a display kind into an object through two tables of function pointers, whose rows depend
 * on what the build was configured with. make_display checks the snapshot folder, finds the row
 * for the kind in the settings and calls its maker, which gathers the key script and hands it on
 * parsed. In builds with the real-time part, open_monitor does the same for monitors, and
 * monitor_built looks in the same table without opening anything. A kind without a row ends in an
 * exception that says why.
 */
#include "display_factory.h"

#include <filesystem>
#include <stdexcept>

#include "console/machine.h"
#include "console/machine_region.h"
#include "console/monitor.h"
#include "headless/headless_display.h"
#ifdef TR5_HAVE_REALTIME
#include "realtime/realtime_factory.h"
#endif
#ifdef TR5_HAVE_SDL2
#include "realtime/sdl_module.h"
#endif
#ifdef TR5_HAVE_NCURSESW
#include "terminal/terminal_monitor.h"
#endif
#ifdef TR5_HAVE_WEB
#include "web/page_displays.h"
#endif

namespace console {

namespace {

// The key script the settings give, or the one tr5 handed on, or none.
std::string key_script_text(const Machine& machine, const Settings& settings) {
  // The first source that applies wins: the text in the settings, then the handed-on descriptor,
  // then the script file.
  std::string text = settings.keys_script;
  // Under tr5 the script was read once, when the cycle started.
  if (text.empty() && machine.attachment().keys_fd >= 0) {
    // Once a descriptor was handed on, its text is final: even if it is empty, the file is not
    // tried.
    text = read_handed_key_script(machine.attachment().keys_fd);
  } else if (text.empty()) {
    text = read_key_script_file(settings.keys_file);
  }
  return text;
}

// Also present in builds without any window, terminal or page, so its table row stands outside
// every #ifdef.
std::unique_ptr<Display> make_headless_display(Machine& machine, const Settings& settings) {
  const std::string text = key_script_text(machine, settings);
#ifdef TR5_HAVE_WEB
  return web::make_page_headless_display(machine, parse_key_script(text), settings.snapshots_dir);
#else
  return std::make_unique<HeadlessDisplay>(machine, parse_key_script(text), settings.snapshots_dir);
#endif
}

#ifdef TR5_HAVE_REALTIME
// Serves both the window and the terminal rows; which of them is wanted travels on in the
// settings.
std::unique_ptr<Display> make_monitored_display(Machine& machine, const Settings& settings) {
  // A key script plays there too, visibly.
  return realtime::make_realtime_display(machine.state(), machine.screen(), settings,
                                         machine.attachment().on_anothers_machine(),
                                         parse_key_script(key_script_text(machine, settings)));
}
#endif

#ifdef TR5_HAVE_WEB
// The page plays a key script (?play=) visibly, as the window does.
std::unique_ptr<Display> make_web_display(Machine& machine, const Settings& settings) {
  return web::make_page_display(machine, parse_key_script(key_script_text(machine, settings)));
}
#endif

struct DisplayEntry {
  DisplayKind kind;
  std::unique_ptr<Display> (*make)(Machine& machine, const Settings& settings);
};

// A row exists only if its maker was compiled in, so a new kind needs its row under the same
// #ifdef as its function.
constexpr DisplayEntry kDisplays[] = {
    {DisplayKind::headless, make_headless_display},
#ifdef TR5_HAVE_REALTIME
    {DisplayKind::window, make_monitored_display},
    {DisplayKind::terminal, make_monitored_display},
#endif
#ifdef TR5_HAVE_WEB
    {DisplayKind::web, make_web_display},
#endif
};

}  // namespace

std::unique_ptr<Display> make_display(Machine& machine, const Settings& settings) {
  // Comes before the lookup, so a wrong folder is reported for every kind of display and before
  // any key script is read. An empty name means no folder was asked for and passes.
  if (!settings.snapshots_dir.empty() && !std::filesystem::is_directory(settings.snapshots_dir))
    throw std::invalid_argument("the snapshot folder " + settings.snapshots_dir + " does not exist");
  for (const DisplayEntry& entry : kDisplays)
    if (entry.kind == settings.display) return entry.make(machine, settings);
  // Reached only when no row matched. The web kind has its own message; as headless always has a
  // row, the last one is left for window and terminal.
  if (settings.display == DisplayKind::web) throw std::invalid_argument("only the browser build has the web display");
  throw std::invalid_argument("this build has no window or terminal display; use TR5_DISPLAY=headless");
}

#ifdef TR5_HAVE_REALTIME

namespace {

struct MonitorEntry {
  DisplayKind kind;
  std::unique_ptr<Monitor> (*open)(MachineState& state, const MonitorOptions& options);
};

constexpr MonitorEntry kMonitors[] = {
#ifdef TR5_HAVE_SDL2
    {DisplayKind::window, realtime::open_window_through_module},
#endif
#ifdef TR5_HAVE_NCURSESW
    {DisplayKind::terminal, terminal::open_terminal_monitor},
#endif
};

}  // namespace

// True says that the kind was compiled in, not that opening it will succeed.
bool monitor_built(DisplayKind kind) {
  for (const MonitorEntry& entry : kMonitors)
    if (entry.kind == kind) return true;
  return false;
}

// Does nothing in a build without ncursesw, so callers need no #ifdef of their own.
void restore_terminal_now() {
#ifdef TR5_HAVE_NCURSESW
  terminal::restore_now_for_signal();
#endif
}

std::unique_ptr<Monitor> open_monitor(DisplayKind kind, MachineState& state, const MonitorOptions& options) {
  for (const MonitorEntry& entry : kMonitors)
    if (entry.kind == kind) return entry.open(state, options);
  // Only kinds without a row get here, and the switch picks the reason, naming the package to
  // install where one would help. With no default label, compilers that check switches over enums
  // can point out a newly added kind.
  switch (kind) {
    case DisplayKind::window:
      throw MonitorUnavailable("this build has no window display (it was built without SDL2: install libsdl2-dev)");
    case DisplayKind::terminal:
      throw MonitorUnavailable(
          "this build has no terminal display (it was built without ncursesw: install libncurses-dev)");
    case DisplayKind::headless:
    case DisplayKind::web: break;
  }
  throw MonitorUnavailable("the headless display has no monitor");
}

#endif

}  // namespace console
