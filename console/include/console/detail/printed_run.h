#pragma once
// The last run of text printed in graphics mode: a status line printed again
// and again at one place only replaces its words, compared with the cells a
// word at a time when someone looks. Not part of the console's interface:
// the screen holds one, and print_at's fast path is inline.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/state.h"

namespace console::detail {

// Runs of characters are compared a word at a time, first character in the
// lowest byte.
static_assert(std::endian::native == std::endian::little);

class PrintedRun {
 public:
  // print_at of ASCII text of 8-16 characters at the place of the last run:
  // its two words are kept, and the cells that differ are set when someone
  // looks. False when the text needs the general path.
  // (The run's epoch also stands for the graphics mode and the text colour:
  // a mode switch changes the epoch, and the colour never changes.)
  bool print_again_at(MachineState& s, int row, int col, std::string_view text) {
    const std::size_t n = text.size();
    if (place_ != place_of(row, col) || length_ != n || n - 8 > 8 || epoch_ != s.graphics_text_epoch) return false;
    std::uint64_t head;
    std::memcpy(&head, text.data(), 8);
    const std::uint64_t tail = load_word(text.data() + 8, n - 8);
    if ((head | tail) & 0x8080808080808080ULL) return false;
    words_[0] = head;
    words_[1] = tail;
    pending_ = true;
    s.glyphs_pending = 1;
    s.cursor_row = static_cast<std::int16_t>(row);
    s.cursor_col = static_cast<std::int16_t>(col + static_cast<int>(n));
    return true;
  }

  // A run printed again whose codes wait to be put into its cells: every
  // look at or change of the printed cells and their pixels applies it first.
  bool pending() const { return pending_; }
  void apply(MachineState& s);
  // The cells are about to be replaced wholesale: what waits is dropped.
  void drop_pending() { pending_ = false; }

  // The codes of a print at the place of the run, as long as it and in its
  // colour, replace its changed cells at once. False when they are another run.
  bool print_again(MachineState& s, int row, int col, const std::uint8_t* codes, std::size_t n, std::uint8_t colour);
  // The run just printed at (row, col), to be recognised when printed again.
  void remember(MachineState& s, int row, int col, const std::uint8_t* codes, std::size_t n, std::uint8_t colour);

 private:
  static constexpr std::uint64_t place_of(int row, int col) {
    return static_cast<std::uint32_t>(row) | std::uint64_t{static_cast<std::uint32_t>(col)} << 32;
  }
  // Bytes [0, n) of `text`, n at most 8, as a word zero past n; read in
  // pieces of 8, 4, 2 or 1 bytes, as text is usually written.
  static std::uint64_t load_word(const char* text, std::size_t n) {
    std::uint64_t w = 0;
    if (n == 8) {
      std::memcpy(&w, text, 8);
    } else if (n >= 4) {
      std::uint32_t lo, hi;
      std::memcpy(&lo, text, 4);
      std::memcpy(&hi, text + n - 4, 4);
      w = lo | std::uint64_t{hi} << (8 * (n - 4));
    } else {
      for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{static_cast<std::uint8_t>(text[i])} << (8 * i);
    }
    return w;
  }
  std::uint8_t* codes() { return reinterpret_cast<std::uint8_t*>(words_); }

  std::uint64_t place_ = 0;  // place_of(row, col); 0 when there is none
  std::size_t length_ = 0;
  std::uint32_t epoch_ = 0;
  std::uint32_t first_cell_ = 0;  // index of its first cell in the screen's cells
  std::uint8_t colour_ = 0;
  // The codes printed last, zero past `length_`; kept as the words the
  // comparison loads, so that a load meets a store of its own size.
  std::uint64_t words_[2] = {};
  // The codes its cells hold: a run printed again only keeps its words
  // (pending) until someone looks at the screen.
  std::uint64_t shown_[2] = {};
  bool pending_ = false;
};

}  // namespace console::detail
