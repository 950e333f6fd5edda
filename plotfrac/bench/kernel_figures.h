#pragma once
// The overview figure computed by one kernel, timed the same way natively
// and in WebAssembly, so the two can be set side by side.
#include <cstdint>

#include "kernels.h"

namespace plotfrac {

// Milliseconds per overview figure with `kernel` (the least of several
// batches of figures), and its counts, row by row, into counts[195 * 195].
double overview_ms(Kernel kernel, std::uint8_t* counts);

}  // namespace plotfrac
