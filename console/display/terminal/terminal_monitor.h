#pragma once
#include <memory>

#include "console/monitor.h"

namespace console::terminal {

// The machine in the terminal of standard input and output. Throws
// MonitorUnavailable when they are not a terminal curses can drive.
std::unique_ptr<Monitor> open_terminal_monitor(MachineState& state, const MonitorOptions& options);

}  // namespace console::terminal
