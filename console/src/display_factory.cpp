// Chooses the display the settings ask for.
#include <filesystem>
#include <stdexcept>

#include "../display/headless/headless_display.h"
#include "console/machine.h"
#include "console/machine_region.h"
#ifdef TR5_HAVE_REALTIME
#include "../display/realtime/realtime_factory.h"
#endif
#ifdef TR5_HAVE_WEB
#include "../display/web/page_displays.h"
#endif

namespace console {

// The key script comes from the first source that is set: the text in the settings, then a
// handed-on descriptor, then the file. A descriptor of 0 counts as set; only negative numbers mean
// none.
std::unique_ptr<Display> make_headless_display(Machine& machine, const Settings& settings) {
  std::string text = settings.keys_script;
  // Under tr5 the script was read once, when the cycle started.
  if (text.empty() && settings.keys_fd >= 0) {
    text = read_handed_key_script(settings.keys_fd);
  } else if (text.empty()) {
    text = read_key_script_file(settings.keys_file);
  }
#ifdef TR5_HAVE_WEB
  return web::make_page_headless_display(machine, parse_key_script(text), settings.snapshots_dir);
#else
  return std::make_unique<HeadlessDisplay>(machine, parse_key_script(text), settings.snapshots_dir);
#endif
}

// Checks the snapshot folder before any display is made, so a wrong path stops the start whichever
// display is chosen. An empty path skips the check.
std::unique_ptr<Display> make_display(Machine& machine, const Settings& settings) {
  if (!settings.snapshots_dir.empty() && !std::filesystem::is_directory(settings.snapshots_dir))
    throw std::invalid_argument("the snapshot folder " + settings.snapshots_dir + " does not exist");
  switch (settings.display) {
    case DisplayKind::headless: return make_headless_display(machine, settings);
    case DisplayKind::window:
    // Window and terminal share one factory, which gets the settings. Without realtime support the
    // break leads to the throw after the switch.
    case DisplayKind::terminal:
#ifdef TR5_HAVE_REALTIME
      return realtime::make_realtime_display(machine.state(), machine.screen(), settings);
#else
      break;
#endif
    case DisplayKind::web:
#ifdef TR5_HAVE_WEB
      return web::make_page_display(machine);
#else
      throw std::invalid_argument("only the browser build has the web display");
#endif
  }
  throw std::invalid_argument("this build has no window or terminal display; use TR5_DISPLAY=headless");
}

}  // namespace console
