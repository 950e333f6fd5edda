#pragma once
// The text and graphics screens. Rows and columns count from 1; pixels from 0.
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/detail/printed_run.h"
#include "console/picture.h"
#include "console/state.h"

namespace console {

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
    MachineState& s = st();
    if (last_run_.print_again_at(s, row, col, utf8)) {
      touched(s);
      return;
    }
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
  // Pixels (x, y) to (x + n - 1, y) in colours[0..n), set as many pset
  // calls would, a byte of four pixels at a time.
  void pset_row(int x, int y, const std::uint8_t* colours, int n);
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
  friend class Machine;
  // The machine hands over its state once it has one.
  void bind(MachineState* state) { state_ = state; }
  void place_code(std::uint8_t code);  // put_code without telling the displays
  void put_glyph_cell(int row, int col, std::uint8_t code);
  void draw_glyph(int row, int col) const;
  [[gnu::noinline, gnu::cold]] void forget_glyph(int x, int y);
  void scroll_up();
  void forget_printed_text();
  void touched() { touched(st()); }
  static void touched(MachineState& s) {
    auto& v = s.screen_version;
    v.store(v.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }
  MachineState& st() const { return *state_; }
  void print_run(const std::uint8_t* codes, std::size_t n);
  void apply_pending_run() const;
  // The cell at a place of the screen; fails outside it.
  const Cell& cell_at(int row, int col) const;
  Machine& machine_;
  MachineState* state_ = nullptr;
  mutable detail::PrintedRun last_run_;
};

}  // namespace console
