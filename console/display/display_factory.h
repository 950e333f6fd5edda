#pragma once
// The displays of this build, one table by kind: the machine opens its
// display here, tr5 its monitor (console/monitor.h).
#include <memory>

#include "console/display.h"
#include "console/settings.h"

namespace console {

class Machine;

// The display `settings` ask for. Throws std::invalid_argument saying why
// it cannot be opened.
std::unique_ptr<Display> make_display(Machine& machine, const Settings& settings);

}  // namespace console
