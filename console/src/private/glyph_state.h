#pragma once
// What a cell of the graphics screen shows of the character last printed
// there: MachineState::glyph_intact holds one of these a cell.
#include <cstdint>

namespace console::detail {

enum GlyphState : std::uint8_t {
  glyph_lost = 0,     // its pixels may differ from the glyph (drawn over, or none printed)
  glyph_drawn = 1,    // the glyph's pixels are there
  glyph_pending = 2,  // printed; its pixels are drawn only when someone looks
};

}  // namespace console::detail
