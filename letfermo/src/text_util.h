#pragma once
// Small text builders for the framed boxes.
#include <string>
#include <string_view>

namespace letfermo {

inline std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

inline std::string frame_top(int width) { return "╔" + repeat("═", width) + "╗"; }
inline std::string frame_side(int width) { return "║" + blanks(width) + "║"; }
inline std::string frame_bottom(int width) { return "╚" + repeat("═", width) + "╝"; }

}  // namespace letfermo
