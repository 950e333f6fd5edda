#pragma once
// Quiescor: the monthly INPS pension of 1989 for a private employee.
#include "console/machine.h"

namespace prevo {

int run(console::Machine& machine);

}  // namespace prevo
