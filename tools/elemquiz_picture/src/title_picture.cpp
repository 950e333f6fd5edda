#include "title_picture.h"

#include <algorithm>
#include <filesystem>

#include "canvas.h"
#include "console/machine.h"
#include "console/picture.h"
#include "console/screen.h"

namespace elemquiz_picture {
namespace {

// The default palette of the graphics mode, on the black (0) background.
constexpr int kCyan = 1;
constexpr int kMagenta = 2;
constexpr int kWhite = 3;

void border(Canvas& c) {
  c.frame(0, 0, 319, 199, kCyan);
  c.frame(1, 1, 318, 198, kCyan);
  c.frame(4, 4, 315, 195, kMagenta);
}

// "Elemquiz" in letters four times the font's size, white fading to cyan
// over a magenta shadow.
void title(Canvas& c, console::Screen& s) {
  constexpr std::string_view kName = "Elemquiz";
  constexpr int kScale = 4;
  const int x = (320 - Canvas::text_width(kName, kScale)) / 2;
  constexpr int y = 12;
  c.text(x + 3, y + 3, kName, kMagenta, kScale);
  c.text(x, y, kName, kWhite, kScale);
  for (int py = y + 4 * kScale + 2; py < y + 8 * kScale; ++py)
    for (int px = x; px < 320 - x; ++px)
      if (s.point(px, py) == kWhite) c.dot(px, py, kCyan);

  constexpr std::string_view kSubtitle = "Principi e Proprieta'";
  const int sx = (320 - Canvas::text_width(kSubtitle)) / 2;
  c.text(sx, 52, kSubtitle, kWhite);
  c.line(24, 55, sx - 8, 55, kMagenta);
  c.line(sx + Canvas::text_width(kSubtitle) + 7, 55, 295, 55, kMagenta);
}

// A conical flask half full, bubbling.
void flask(Canvas& c) {
  constexpr int kCx = 64;
  constexpr int kNeckTop = 74;
  constexpr int kNeckBottom = 96;
  constexpr int kBase = 142;
  constexpr int kNeck = 8;   // half width of the neck
  constexpr int kFoot = 36;  // half width of the base
  auto half_width = [&](int y) { return kNeck + (kFoot - kNeck) * (y - kNeckBottom) / (kBase - kNeckBottom); };

  for (int y = 118; y < kBase; ++y) {
    const int w = half_width(y) - 1;
    c.line(kCx - w, y, kCx + w, y, y == 118 ? kWhite : kCyan);
  }
  c.line(kCx - kNeck - 3, kNeckTop, kCx + kNeck + 3, kNeckTop, kWhite);
  c.line(kCx - kNeck, kNeckTop, kCx - kNeck, kNeckBottom, kWhite);
  c.line(kCx + kNeck, kNeckTop, kCx + kNeck, kNeckBottom, kWhite);
  c.line(kCx - kNeck, kNeckBottom, kCx - kFoot, kBase, kWhite);
  c.line(kCx + kNeck, kNeckBottom, kCx + kFoot, kBase, kWhite);
  c.line(kCx - kFoot, kBase, kCx + kFoot, kBase, kWhite);
  // Marks of the scale on the glass.
  for (int y = 106; y <= 130; y += 12) c.line(kCx - half_width(y) + 3, y, kCx - half_width(y) + 8, y, kWhite);

  c.circle(kCx - 10, 134, 2, kWhite);
  c.circle(kCx + 8, 128, 2, kWhite);
  c.circle(kCx + 1, 123, 1, kWhite);
  c.circle(kCx - 2, 108, 2, kMagenta);
  c.circle(kCx + 3, 92, 2, kMagenta);
  c.circle(kCx - 3, 82, 1, kMagenta);
  c.circle(kCx + 5, 66, 3, kMagenta);
  c.circle(kCx - 6, 58, 2, kMagenta);
}

// An atom: three orbits round a nucleus, an electron on each.
void atom(Canvas& c) {
  constexpr int kCx = 160;
  constexpr int kCy = 106;
  for (double angle : {0.0, 60.0, 120.0}) c.ellipse(kCx, kCy, 46, 14, angle, kCyan);
  c.disc(kCx, kCy, 7, kMagenta);
  c.disc(kCx - 2, kCy - 2, 2, kWhite);
  c.disc(kCx + 46, kCy, 3, kWhite);
  c.disc(kCx - 11, kCy - 31, 3, kWhite);
  c.disc(kCx - 11, kCy + 31, 3, kWhite);
}

// Four squares of the periodic table.
void elements(Canvas& c) {
  struct Element {
    std::string_view number;
    std::string_view symbol;
  };
  constexpr Element kElements[] = {{"1", "H"}, {"6", "C"}, {"8", "O"}, {"11", "Na"}};
  constexpr int kLeft = 222;
  constexpr int kTop = 72;
  constexpr int kSize = 36;
  for (int i = 0; i < 4; ++i) {
    const int x = kLeft + (i % 2) * (kSize + 4);
    const int y = kTop + (i / 2) * (kSize + 4);
    c.frame(x, y, x + kSize - 1, y + kSize - 1, kCyan);
    c.text(x + 3, y + 3, kElements[i].number, kWhite);
    const int w = Canvas::text_width(kElements[i].symbol, 2);
    c.text(x + (kSize - w) / 2 + 2, y + 15, kElements[i].symbol, kMagenta, 2);
  }
}

// A choice of the title menu, its key letter white on magenta. The words
// lie on the 8 x 8 character cells, so a terminal without images can show
// them as letters.
void choice(Canvas& c, int x, int y, std::string_view key, std::string_view rest) {
  c.fill(x - 1, y - 1, x + 7, y + 7, kMagenta);
  c.text(x, y, key, kWhite);
  c.text(x + 8, y, rest, kWhite);
}

void menu(Canvas& c) {
  c.line(24, 152, 295, 152, kMagenta);
  choice(c, 72, 160, "H", "elp");
  choice(c, 176, 160, "S", "egnalibro");
  choice(c, 72, 176, "I", "nizio");
  choice(c, 176, 176, "F", "ine");
}

}  // namespace

void draw_title_picture(console::Machine& m) {
  console::Screen& s = m.screen();
  s.set_mode(console::VideoMode::graphics);
  Canvas c(s);
  border(c);
  title(c, s);
  flask(c);
  atom(c);
  elements(c);
  menu(c);
}

std::string title_picture_file() {
  console::Settings settings;
  settings.disk_dir = std::filesystem::temp_directory_path().string();
  console::Machine m(settings, "elemquiz_picture");
  draw_title_picture(m);
  return console::encode_picture(m.screen().graphics_page());
}

}  // namespace elemquiz_picture
