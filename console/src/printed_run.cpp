#include "console/detail/printed_run.h"

#include "private/glyph_state.h"

namespace console::detail {

namespace {

// Sets the cells, from `first` on, of the characters of `word` that
// `differ` marks. The colour goes in as a whole word: a cell built from
// byte halves is slow to read back.
void change_cells(MachineState& s, std::size_t first, std::uint32_t colour_bits, std::uint64_t word,
                  std::uint64_t differ) {
  auto* shadow = reinterpret_cast<std::uint8_t*>(&s.graphics_text[0][0] + first);
  std::uint8_t* intact = &s.glyph_intact[0][0] + first;
  while (differ) {
    const int k = __builtin_ctzll(differ) / 8;
    differ &= ~(0xFFULL << (8 * k));
    const auto cell = static_cast<std::uint16_t>(((word >> (8 * k)) & 0xFF) | colour_bits);
    std::memcpy(shadow + 2 * k, &cell, 2);
    intact[k] = glyph_pending;
  }
}

}  // namespace

void PrintedRun::apply(MachineState& s) {
  pending_ = false;
  const std::uint64_t head_differ = words_[0] ^ shown_[0];
  const std::uint64_t tail_differ = words_[1] ^ shown_[1];
  if (!(head_differ | tail_differ)) return;
  const std::uint32_t colour_bits = std::uint32_t{colour_} << 8;
  change_cells(s, first_cell_, colour_bits, words_[0], head_differ);
  change_cells(s, first_cell_ + 8, colour_bits, words_[1], tail_differ);
  shown_[0] = words_[0];
  shown_[1] = words_[1];
  s.glyphs_pending = 1;
}

bool PrintedRun::print_again(MachineState& s, int row, int col, const std::uint8_t* codes, std::size_t n,
                             std::uint8_t colour) {
  if (pending_) apply(s);
  if (place_ != place_of(row, col) || epoch_ != s.graphics_text_epoch || length_ != n || colour_ != colour)
    return false;
  // Kept as a run printed again, and its changed cells set at once.
  words_[0] = words_[1] = 0;
  std::memcpy(this->codes(), codes, n);
  apply(s);
  return true;
}

void PrintedRun::remember(MachineState& s, int row, int col, const std::uint8_t* codes, std::size_t n,
                          std::uint8_t colour) {
  if (n > sizeof words_) {
    place_ = 0;
    ++s.graphics_text_epoch;
    return;
  }
  place_ = place_of(row, col);
  epoch_ = ++s.graphics_text_epoch;
  first_cell_ = static_cast<std::uint32_t>((row - 1) * kGraphicsColumns + col - 1);
  length_ = n;
  colour_ = colour;
  words_[0] = words_[1] = 0;
  std::memcpy(this->codes(), codes, n);
  shown_[0] = words_[0];
  shown_[1] = words_[1];
  pending_ = false;
}

}  // namespace console::detail
