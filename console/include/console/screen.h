#pragma once
// The text and graphics screens. Rows and columns count from 1; pixels from 0.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/picture.h"
#include "console/state.h"

namespace console {

// Runs of characters are compared a word at a time, first character in the
// lowest byte.
static_assert(std::endian::native == std::endian::little);

class Machine;

// A block of pixels saved from the graphics screen, put back unchanged.
struct PixelBlock {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row, colours 0-3
};

class Screen {
 public:
  explicit Screen(Machine& machine);

  // Mode switches clear the screen; selecting the active mode changes nothing.
  void set_mode(VideoMode mode);
  VideoMode mode() const;
  int columns() const;

  // Text colours: foreground 0-31 (16-31 blink), background 0-15. In graphics
  // mode `color(background, palette)` sets the colour behind pixel value 0 and
  // the palette, as the machine's COLOR statement did there.
  void color(int foreground, int background);
  void color(int foreground);
  void border(int colour);
  void graphics_color(int background, int palette = 1);
  int foreground() const;
  int background() const;

  // Clears the screen with the current colours; the cursor goes home.
  void clear();

  // Places the cursor; fails with illegal function call outside the screen.
  void locate(int row, int col);
  void show_cursor(bool visible);
  void cursor_shape(int start_line, int end_line);
  int row() const;
  int col() const;

  // Prints UTF-8 text at the cursor, without or with a line end. Every
  // character is a glyph (codes 0-31 included); the text wraps at the right
  // edge, and a line end past row 24 scrolls rows 1-24. Printing on row 25, or
  // up to the end of row 24, without a line end does not scroll.
  void print(std::string_view utf8);
  void print_line(std::string_view utf8 = {});
  void print_at(int row, int col, std::string_view utf8) {
    if (print_again_at(row, col, utf8)) return;
    locate(row, col);
    print(utf8);
  }
  void print_line_at(int row, int col, std::string_view utf8);
  // Same with CP437 bytes.
  void print_codes(std::string_view cp437);
  void put_code(std::uint8_t code);
  void line_end();

  // The character code and the attribute of a text cell.
  int char_at(int row, int col) const;
  int attribute_at(int row, int col) const;

  // Graphics: colours 0-3; positions outside the screen are ignored on set
  // and read as -1.
  void pset(int x, int y, int colour) {
    if (static_cast<unsigned>(x) >= kGraphicsWidth || static_cast<unsigned>(y) >= kGraphicsHeight) return;
    MachineState& s = st();
    if (s.glyph_intact[y >> 3][x >> 3]) [[unlikely]]
      forget_glyph(x, y);
    std::uint8_t& byte = s.graphics[pixel_offset(x, y)];
    const int shift = pixel_shift(x);
    byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((colour & 3) << shift));
    touched(s);
  }
  int point(int x, int y) const;
  void rectangle(int x1, int y1, int x2, int y2, int colour);
  PixelBlock get_block(int x1, int y1, int x2, int y2) const;
  void put_block(int x, int y, const PixelBlock& block);
  // The graphics page as the adapter holds it: interleaved rows, four
  // pixels a byte. A page put in place replaces the pixels and whatever
  // was printed over them.
  GraphicsBuffer graphics_page() const;
  void set_graphics_page(const GraphicsBuffer& page);
  // Draws the pixels of text printed in graphics mode that nobody has looked
  // at yet; every read of the screen and every wait does it first.
  void flush_glyphs() const;

 private:
  void place_code(std::uint8_t code);  // put_code without telling the displays
  void put_glyph_cell(int row, int col, std::uint8_t code);
  void draw_glyph(int row, int col) const;
  [[gnu::noinline, gnu::cold]] void forget_glyph(int x, int y);
  void advance_after_put();
  void scroll_up();
  void touched() { touched(st()); }
  static void touched(MachineState& s) {
    auto& v = s.screen_version;
    v.store(v.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }
  MachineState& st() const { return *state_; }
  void print_run(const std::uint8_t* codes, std::size_t n);
  Machine& machine_;
  MachineState* state_ = nullptr;
  // The last run printed in graphics mode: a status line printed again and
  // again at one place only replaces its words, compared with the cells a
  // word at a time when someone looks.
  struct LastRun {
    std::uint64_t place = 0;  // place_of(row, col); 0 when there is none
    std::size_t length = 0;
    std::uint32_t epoch = 0;
    std::uint32_t first_cell = 0;  // index of its first cell in the screen's cells
    std::uint8_t colour = 0;
    // The codes printed last, zero past `length`; kept as the words the
    // comparison loads, so that a load meets a store of its own size.
    std::uint64_t words[2] = {};
    // The codes its cells hold: a run printed again only keeps its words
    // (pending) until someone looks at the screen.
    std::uint64_t shown[2] = {};
    bool pending = false;
    std::uint8_t* codes() { return reinterpret_cast<std::uint8_t*>(words); }
  };
  mutable LastRun last_run_;
  // Puts the codes of a run printed again into its cells; every look at or
  // change of the printed cells and their pixels does it first.
  void apply_pending_run() const {
    if (last_run_.pending) [[unlikely]]
      apply_run();
  }
  void apply_run() const;
  static constexpr std::uint64_t place_of(int row, int col) {
    return static_cast<std::uint32_t>(row) | std::uint64_t{static_cast<std::uint32_t>(col)} << 32;
  }
  bool print_again(int row, int col, const std::uint8_t* codes, std::size_t n, std::uint8_t colour);
  void remember_run(int row, int col, const std::uint8_t* codes, std::size_t n, std::uint8_t colour);

  // Bytes [from, from + n) of `text`, n at most 8, as a word zero past n;
  // read in pieces of 8, 4, 2 or 1 bytes, as text is usually written.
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

  // print_at of ASCII text of 8-16 characters at the place of the last run:
  // its two words are kept, and the cells that differ are set when someone
  // looks. False when the text needs the general path.
  // (The last run's epoch also stands for the graphics mode and the text
  // colour: a mode switch changes the epoch, and the colour never changes.)
  bool print_again_at(int row, int col, std::string_view text) {
    const std::size_t n = text.size();
    LastRun& last = last_run_;
    MachineState& s = st();
    if (last.place != place_of(row, col) || last.length != n || n - 8 > 8 || last.epoch != s.graphics_text_epoch)
      return false;
    std::uint64_t head;
    std::memcpy(&head, text.data(), 8);
    const std::uint64_t tail = load_word(text.data() + 8, n - 8);
    if ((head | tail) & 0x8080808080808080ULL) return false;
    last.words[0] = head;
    last.words[1] = tail;
    last.pending = true;
    s.glyphs_pending = 1;
    s.cursor_row = static_cast<std::int16_t>(row);
    s.cursor_col = static_cast<std::int16_t>(col + static_cast<int>(n));
    touched(s);
    return true;
  }

 public:
  // The machine hands over its state once it has one.
  void bind(MachineState* state) { state_ = state; }
};

}  // namespace console
