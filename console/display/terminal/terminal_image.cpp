#include "terminal_image.h"

#include <chafa.h>

#include <algorithm>

#include "shared/picture.h"

namespace console::terminal {

namespace {
// xterm shows sixel images up to 1000 x 1000 pixels and cuts larger ones.
constexpr int kMaxSixelWidth = 1000;
constexpr int kMaxSixelHeight = 750;
}  // namespace

CellRect image_cells(const TerminalGraphics& g, int cols, int rows) {
  if (g.protocol == ImageProtocol::none || g.cell_width <= 0 || g.cell_height <= 0) return {};
  if (cols < kMinColumns || rows < kMinRows) return {};
  int width = cols * g.cell_width, height = (rows - 1) * g.cell_height;
  if (g.protocol == ImageProtocol::sixel) {
    width = std::min(width, kMaxSixelWidth);
    height = std::min(height, kMaxSixelHeight);
  }
  width = std::min(width, height * 4 / 3);
  const int high = std::min(rows - 1, width * 3 / 4 / g.cell_height);
  const int wide = std::min(cols, (high * g.cell_height * 4 / 3 + g.cell_width / 2) / g.cell_width);
  if (wide * g.cell_width < kGraphicsWidth || high <= 0) return {};
  return CellRect{(rows - 1 - high) / 2, (cols - wide) / 2, high, wide};
}

ImageWriter::ImageWriter(const TerminalGraphics& g) : g_(g) {
  info_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  // An image of the kitty protocol that answers nothing and leaves the
  // cursor where it is; the one before is forgotten first.
  chafa_term_info_set_seq(info_, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1,
                          "\033_Ga=T,q=2,C=1,f=%1,s=%2,v=%3,c=%4,r=%5,m=1\033\\", nullptr);
}

ImageWriter::~ImageWriter() {
  if (canvas_) chafa_canvas_unref(canvas_);
  if (config_) chafa_canvas_config_unref(config_);
  if (info_) chafa_term_info_unref(info_);
}

std::string ImageWriter::forget() const {
  return g_.protocol == ImageProtocol::kitty ? "\033_Ga=d,d=A,q=2\033\\" : "";
}

std::string ImageWriter::image(const MachineState& s, const CellRect& cells) {
  if (g_.protocol == ImageProtocol::none || cells.rows <= 0 || cells.cols <= 0) return {};
  const int width = cells.cols * g_.cell_width;
  int height = cells.rows * g_.cell_height;
  // Sixels come in bands of six pixel rows: chafa keeps whole bands, and
  // scaled to them here the picture is not scaled again.
  if (g_.protocol == ImageProtocol::sixel) height -= height % 6;
  if (!canvas_ || !(cells == canvas_cells_)) {
    if (canvas_) chafa_canvas_unref(canvas_);
    if (!config_) config_ = chafa_canvas_config_new();
    chafa_canvas_config_set_pixel_mode(
        config_, g_.protocol == ImageProtocol::kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS);
    chafa_canvas_config_set_geometry(config_, cells.cols, cells.rows);
    chafa_canvas_config_set_cell_geometry(config_, g_.cell_width, g_.cell_height);
    chafa_canvas_config_set_dither_mode(config_, CHAFA_DITHER_MODE_NONE);
    canvas_ = chafa_canvas_new(config_);
    canvas_cells_ = cells;
  }
  // Scaled here, each pixel to the nearest: the image keeps the screen's
  // four colours and sharp letters, however large.
  shared::render_frame(s, shared::kStillPhase, frame_);
  shared::scale_nearest(frame_, width, height, 4, pixels_);
  chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels_.data(), width, height, width * 4);
  GString* out = chafa_canvas_print(canvas_, info_);
  std::string seq = forget() + std::string(out->str, out->len);
  g_string_free(out, TRUE);
  return seq;
}

}  // namespace console::terminal
