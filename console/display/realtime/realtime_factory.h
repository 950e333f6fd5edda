#pragma once
// The window and terminal displays for the display factory.
#include <memory>

#include "console/display.h"
#include "console/screen.h"
#include "console/settings.h"
#include "console/state.h"
#include "shared/key_script.h"

namespace console::realtime {

// A program on another's machine (a running tr5's) shows nothing itself;
// any other opens its own monitor of the kind asked for. A window that
// cannot be opened falls back to the terminal when there is one.
// Throws std::invalid_argument with a clear message when neither works.
// A non-empty `script` plays visibly, at its own pace.
std::unique_ptr<Display> make_realtime_display(MachineState& state, const Screen& screen, const Settings& settings,
                                               bool on_anothers_machine, KeyScript script = {});

}  // namespace console::realtime
