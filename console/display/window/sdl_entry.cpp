// The entry points of the window and sound module (see realtime/sdl_module.h).
#include <cstdio>
#include <exception>
#include <type_traits>

#include "realtime/sdl_module.h"
#include "sdl_audio.h"
#include "window_monitor.h"

using console::MachineState;
using console::Monitor;
using console::MonitorOptions;
using console::realtime::SoundOutput;

// The caller owns the monitor returned, which is released from its unique_ptr here. On failure the
// result is null and `why` holds the reason, cut to fit why_size; no exception leaves through the
// C interface.
extern "C" __attribute__((visibility("default"))) Monitor* tr5_open_window_monitor(MachineState* state,
                                                                                  const MonitorOptions* options,
                                                                                  char* why, unsigned long why_size) {
  try {
    return console::window::open_window_monitor(*state, *options).release();
  } catch (const std::exception& e) {
    std::snprintf(why, why_size, "%s", e.what());
  } catch (...) {
    std::snprintf(why, why_size, "the window cannot be opened");
  }
  return nullptr;
}

// The caller owns the object returned. Null means that making it threw; a host without a sound
// device does not throw, but gives an object whose playing() is false.
extern "C" __attribute__((visibility("default"))) SoundOutput* tr5_open_sound(MachineState* state) {
  try {
    return new console::window::AudioOutput(*state);
  } catch (...) {
    return nullptr;
  }
}

// The entry points have the types the loader expects.
static_assert(std::is_same_v<decltype(&tr5_open_window_monitor), console::realtime::OpenWindowEntry>);
static_assert(std::is_same_v<decltype(&tr5_open_sound), console::realtime::OpenSoundEntry>);
