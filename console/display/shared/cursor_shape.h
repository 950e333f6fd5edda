#pragma once
// The scan lines of the cursor as the adapter lit them in an 8-line cell.
#include <cstdint>

namespace console::shared {

// Bit y set: line y (0 top, 7 bottom) of the cell is lit. The adapter's
// line counter runs 0-7: a start past 7 is never reached (no cursor), an
// end past 7 is never reached either, so the cursor runs on to the cell's
// bottom; a start below the end splits the cursor in two.
inline std::uint8_t cursor_lines(int start, int end) {
  if (start < 0 || start > 7) return 0;
  if (end > 7 || end < 0) end = 7;
  std::uint8_t lines = 0;
  for (int y = 0; y < 8; ++y)
    if (start <= end ? (y >= start && y <= end) : (y >= start || y <= end)) lines = static_cast<std::uint8_t>(lines | 1u << y);
  return lines;
}

}  // namespace console::shared
