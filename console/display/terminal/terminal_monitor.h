#pragma once
#include <memory>

#include "console/monitor.h"

namespace console::terminal {

// The machine in the terminal of standard input and output. Throws
// MonitorUnavailable when they are not a terminal curses can drive.
std::unique_ptr<Monitor> open_terminal_monitor(MachineState& state, const MonitorOptions& options);

// console::restore_terminal_now() for this display.
void restore_now_for_signal();

}  // namespace console::terminal
