#pragma once
// The Mandelbrot explorer of the TR 5 disk.
#include "console/machine.h"

namespace plotfrac {

// The author credit of the title page.
inline constexpr const char* kAuthor = "Guido Ranzetti";

int run(console::Machine& m);

}  // namespace plotfrac
