#pragma once
#include <memory>

#include "console/monitor.h"

namespace console::window {

// The machine in an SDL window. Throws MonitorUnavailable when SDL cannot
// open a window (no graphical session).
std::unique_ptr<Monitor> open_window_monitor(MachineState& state, const MonitorOptions& options);

}  // namespace console::window
