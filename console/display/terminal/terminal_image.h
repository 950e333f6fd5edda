#pragma once
// The graphics screen as an image in a terminal that shows images (sixel or
// the kitty protocol), in the machine's own colours exactly. Once the
// picture is there, only what changed is sent: for sixel the cells whose
// pixels changed, as small images placed at their cells (their pixels
// alone where the terminal keeps the registers the whole picture set); for
// kitty the changed rectangle written into the image, which the terminal
// keeps at the machine's resolution and scales itself.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal_cells.h"
#include "terminal_probe.h"

namespace console::terminal {

// The cells the image covers in a terminal of `cols` x `rows`: as large as
// fits at 4:3 above the last row (an image reaching it would scroll the
// terminal), centred. Empty when the terminal shows no images, or the image
// would be smaller than the screen's 320 x 200 pixels (its letters would
// blur: cells do better).
CellRect image_cells(const TerminalGraphics& g, int cols, int rows);

class ImageWriter {
 public:
  explicit ImageWriter(const TerminalGraphics& g, const SixelTerminal& sixel = {});

  // What the terminal is sent to show the graphics screen of `state` in
  // `cells` (0-based): the whole picture the first time, after `forget` or
  // when the cells move, else only what changed since the last call
  // (nothing when nothing did). The cursor is left where it was.
  std::string update(const MachineState& state, const CellRect& cells);
  // What the terminal is sent to take the picture away; the next update
  // sends it whole.
  std::string forget();

  // The kitty image's id.
  static constexpr int kImageId = 5;

 private:
  using Values = std::array<std::uint8_t, kGraphicsWidth * kGraphicsHeight>;
  std::string whole(const CellRect& cells);
  std::string changed_parts(const Values& before, const CellRect& cells);
  std::string sixel_tiles(const Values& before, const CellRect& cells);
  std::string kitty_rectangle(const Values& before);

  TerminalGraphics g_;
  bool keeps_registers_;            // the sixel terminal's, set by the whole picture
  Values values_{};                 // pixel values 0-3 of the picture sent
  std::array<int, 4> colours_{};    // and the CGA colours they stood for
  CellRect sent_cells_;             // empty: nothing of ours is there
};

// What a sixel image says of itself before its pixels.
struct SixelHeader {
  bool size = true;  // raster attributes: pixels as wide as high, and the image's size
  enum class Registers { used, all, none } registers = Registers::used;  // those whose colours it sets
  // The register of pixel value 0, the others after it: 1 where registers
  // are kept, as mlterm starts each image with its register 0 unset.
  int first_register = 0;
};

// A sixel image of `width` x `height` pixels, row by row the register
// (0-3) of each, the registers set to `colours` exactly: the four of the
// graphics mode, never a palette sampled from the picture.
std::string sixel_image(int width, int height, const std::array<int, 4>& colours,
                        const std::vector<std::uint8_t>& registers, const SixelHeader& header = {});

// `bytes` compressed with zlib (the kitty protocol's o=z), as base64.
std::string zlib_base64(const std::vector<std::uint8_t>& bytes);

}  // namespace console::terminal
