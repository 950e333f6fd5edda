#pragma once
// The graphics screen as an image in a terminal that shows images (sixel or
// the kitty protocol), at the terminal's own pixels: written by chafa.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/picture.h"
#include "terminal_cells.h"
#include "terminal_probe.h"

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaCanvasConfig ChafaCanvasConfig;
typedef struct ChafaTermInfo ChafaTermInfo;

namespace console::terminal {

// The cells the image covers in a terminal of `cols` x `rows`: as large as
// fits at 4:3 above the last row (an image reaching it would scroll the
// terminal), centred. Empty when the terminal shows no images, or the image
// would be smaller than the screen's 320 x 200 pixels (its letters would
// blur: cells do better).
CellRect image_cells(const TerminalGraphics& g, int cols, int rows);

class ImageWriter {
 public:
  explicit ImageWriter(const TerminalGraphics& g);
  ~ImageWriter();
  ImageWriter(const ImageWriter&) = delete;
  ImageWriter& operator=(const ImageWriter&) = delete;

  // What the terminal is sent to show the graphics screen of `state` in
  // `cells`, starting at the cursor; the cursor is left where it was.
  std::string image(const MachineState& state, const CellRect& cells);
  // What the terminal is sent to forget the images it was sent.
  std::string forget() const;

 private:
  TerminalGraphics g_;
  ChafaTermInfo* info_ = nullptr;
  ChafaCanvasConfig* config_ = nullptr;
  ChafaCanvas* canvas_ = nullptr;
  CellRect canvas_cells_;
  shared::Frame frame_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace console::terminal
