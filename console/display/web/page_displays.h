#pragma once
// The displays of the machines of the page, for the display factory.
#include <memory>
#include <string>

#include "headless/key_script.h"
#include "console/display.h"

namespace console {
class Machine;
}

namespace console::web {

// The page shows every machine of its cycle, as tr5 shows the programs it
// starts: the display is the one of a program attached to a running tr5.
std::unique_ptr<Display> make_page_display(Machine& machine);

// Test mode: the headless display on its virtual clock, which lets the page
// look in now and then (to stay responsive) and hands it each snapshot as
// it is taken; no snapshot files are written.
std::unique_ptr<Display> make_page_headless_display(Machine& machine, KeyScript script, std::string snapshots_dir);

}  // namespace console::web
