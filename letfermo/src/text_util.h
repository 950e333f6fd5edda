#pragma once
// The texts the game's pages are built of.
#include "console/cp437.h"
#include "console/frame.h"

namespace letfermo {

using console::blanks;
using console::FrameLine;
using console::repeat;

}  // namespace letfermo
