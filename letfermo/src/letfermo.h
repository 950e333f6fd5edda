#pragma once
#include "console/machine.h"

namespace letfermo {

// The letter game, from the instruction page to the Escape that ends it.
int run(console::Machine& m);

}  // namespace letfermo
