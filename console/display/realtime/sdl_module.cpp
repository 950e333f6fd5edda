/*
 * Fetches two C entry points from a shared library at the first call that needs them and opens the
 * window monitor or the sound output through them. Both open functions start from the same module
 * record, loaded once per process. Its error text decides what follows: the window turns it into a
 * MonitorUnavailable, the sound into a null pointer.
 */
#include "sdl_module.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "console/install_layout.h"

namespace console::realtime {
namespace {

// An empty error is the sign of success. The handle alone is not, since it stays set when an entry
// point is missing.
struct SdlModule {
  void* handle = nullptr;
  OpenWindowEntry open_window = nullptr;
  OpenSoundEntry open_sound = nullptr;
  std::string error;
};

// A failed load is remembered as well: later calls get the same error without a second dlopen.
// Threads that arrive during the load wait in call_once until the record is filled.
const SdlModule& sdl_module() {
  static SdlModule module;
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    const auto folder = programs_folder();
    // Never a bare name: dlopen would search the library path for it.
    if (folder.empty()) {
      module.error = "cannot load the window and sound module: the folder of the programs is unknown";
      return;
    }
    const std::string path = (folder / kSdlModuleFile).string();
    // Kept for the rest of the program: the monitor's threads run its code.
    module.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module.handle) {
      // dlerror clears its message as it returns it and may give null, so it is called once and
      // its result tested.
      const char* why = dlerror();
      module.error = "cannot load the window and sound module " + path + ": " + (why ? why : "unknown error") +
                     " (the window comes with the package tr5-window: install it)";
      return;
    }
    module.open_window = reinterpret_cast<OpenWindowEntry>(dlsym(module.handle, kOpenWindowEntry));
    module.open_sound = reinterpret_cast<OpenSoundEntry>(dlsym(module.handle, kOpenSoundEntry));
    if (!module.open_window || !module.open_sound) module.error = "the module " + path + " is not this build's";
  });
  return module;
}

}  // namespace

std::unique_ptr<Monitor> open_window_through_module(MachineState& state, const MonitorOptions& options) {
  const SdlModule& module = sdl_module();
  if (!module.error.empty()) throw MonitorUnavailable(module.error);
  // Zeroed, so that an entry that fails without writing a reason leaves an empty text and the
  // general message is used.
  char why[512] = {};
  Monitor* monitor = module.open_window(&state, &options, why, sizeof why);
  if (!monitor) throw MonitorUnavailable(why[0] ? why : "the window cannot be opened");
  return std::unique_ptr<Monitor>(monitor);
}

std::unique_ptr<SoundOutput> open_sound(MachineState& state) {
  const SdlModule& module = sdl_module();
  // Missing sound is no error here: the caller gets nullptr and must test for it, as when the
  // entry itself returns null.
  if (!module.error.empty()) return nullptr;
  return std::unique_ptr<SoundOutput>(module.open_sound(&state));
}

}  // namespace console::realtime
