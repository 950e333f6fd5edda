#pragma once
// The window and the sound card are in a module of their own beside the
// programs (tr5_sdl.so), loaded by the first call that needs it: linked
// into every program, SDL and the libraries it pulls in would be loaded at
// every start, also by the programs that tr5 shows and the headless runs.
#include <memory>

#include "console/monitor.h"
#include "sound_output.h"

namespace console::realtime {

// The entry points of the module, as C functions: the module has its own
// copy of the console code it uses, so nothing else crosses.
extern "C" {
using OpenWindowEntry = Monitor* (*)(MachineState* state, const MonitorOptions* options, char* why,
                                     unsigned long why_size);
using OpenSoundEntry = SoundOutput* (*)(MachineState* state);
}
inline constexpr const char* kOpenWindowEntry = "tr5_open_window_monitor";
inline constexpr const char* kOpenSoundEntry = "tr5_open_sound";
inline constexpr const char* kSdlModuleFile = "tr5_sdl.so";

// Opens the window through the module. Throws MonitorUnavailable, also when
// the module cannot be loaded.
std::unique_ptr<Monitor> open_window_through_module(MachineState& state, const MonitorOptions& options);

}  // namespace console::realtime
