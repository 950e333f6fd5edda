#pragma once
// Small text builders for the framed boxes.
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace letfermo {

using console::blanks;
using console::repeat;

inline std::string frame_top(int width) { return "╔" + repeat("═", width) + "╗"; }
inline std::string frame_side(int width) { return "║" + blanks(width) + "║"; }
inline std::string frame_bottom(int width) { return "╚" + repeat("═", width) + "╝"; }

}  // namespace letfermo
