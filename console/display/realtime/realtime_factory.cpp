/*
 * Builds the realtime display of a program, with a script player if there are steps to play and a
 * monitor unless the machine is another's. If a window cannot open, the terminal is tried when
 * input and output are both terminals; failures end as invalid_argument.
 */
#include "realtime_factory.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "console/monitor.h"
#include "console/setting_table.h"
#include "realtime_display.h"

namespace console::realtime {

std::unique_ptr<Display> make_realtime_display(MachineState& state, const Screen& screen, const Settings& settings,
                                               bool on_anothers_machine, KeyScript script) {
  std::unique_ptr<ScriptPlayer> player;
  if (!script.steps.empty()) player = std::make_unique<ScriptPlayer>(state, std::move(script));
  if (on_anothers_machine)
    return std::make_unique<RealtimeDisplay>(state, nullptr, &screen, std::move(player));
  MonitorOptions options;
  options.disk_dir = settings.disk_dir.empty() ? "." : settings.disk_dir;
  options.terminal_cells = settings.terminal_cells;
  options.sound = settings.sound;
  try {
    // std::move only casts here, and the player is taken when the display is constructed. If
    // open_monitor throws first, the player is still whole for the second attempt.
    return std::make_unique<RealtimeDisplay>(state, open_monitor(settings.display, state, options), &screen,
                                             std::move(player));
  } catch (const MonitorUnavailable& e) {
    if (settings.display == DisplayKind::window && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) &&
        monitor_built(DisplayKind::terminal)) {
      std::fprintf(stderr, "%s; using the terminal\n", e.what());
      // Sound is decided anew from TR5_SOUND for the terminal, replacing the value taken from the
      // settings.
      options.sound = sound_wanted(setting_from_environment("TR5_SOUND"), DisplayKind::terminal);
      try {
        return std::make_unique<RealtimeDisplay>(state, open_monitor(DisplayKind::terminal, state, options), &screen,
                                                 std::move(player));
      } catch (const MonitorUnavailable& t) {
        throw std::invalid_argument(t.what());
      }
    }
    // Each reason says what to do; for a window that cannot open, the way
    // out is the terminal.
    std::string why = e.what();
    // The hint is added only where this build can follow it.
    if (settings.display == DisplayKind::window && monitor_built(DisplayKind::terminal))
      why += "; started from a terminal, it shows there (--display terminal)";
    throw std::invalid_argument(why);
  }
}

}  // namespace console::realtime
