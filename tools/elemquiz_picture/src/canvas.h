#pragma once
// Shapes and lettering on the four-colour graphics screen.
#include <string_view>

namespace console {
class Screen;
}

namespace elemquiz_picture {

class Canvas {
 public:
  explicit Canvas(console::Screen& screen) : screen_(screen) {}

  void dot(int x, int y, int colour);
  void line(int x0, int y0, int x1, int y1, int colour);
  void frame(int x1, int y1, int x2, int y2, int colour);
  void fill(int x1, int y1, int x2, int y2, int colour);
  void circle(int cx, int cy, int r, int colour);
  void disc(int cx, int cy, int r, int colour);
  // An ellipse of half-axes a and b turned by `degrees`.
  void ellipse(int cx, int cy, int a, int b, double degrees, int colour);

  // Text in the machine's 8x8 font, each glyph pixel `scale` x `scale`; only
  // the set pixels are drawn, so text can lie over a picture.
  void text(int x, int y, std::string_view utf8, int colour, int scale = 1);
  static int text_width(std::string_view utf8, int scale = 1);

 private:
  console::Screen& screen_;
};

}  // namespace elemquiz_picture
