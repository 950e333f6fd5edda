// A test card of the machine: every glyph, the 16 colours, blinking text and
// a graphics page, so a newcomer sees the console at work on the first run.
#include <string>

#include "console/machine.h"
#include "console/numbers.h"

namespace {

void glyph_page(console::Screen& screen) {
  screen.color(15, 1);
  screen.clear();
  screen.print_at(1, 27, " TR 5 - scheda di prova ");
  screen.color(7, 0);
  for (int code = 0; code < 256; ++code) {
    // 32 codes to a row, with a free column between them: code 0 lands at row 3, column 9 and code
    // 255 at row 10, column 71.
    int row = 3 + code / 32, col = 9 + (code % 32) * 2;
    screen.locate(row, col);
    screen.put_code(static_cast<std::uint8_t>(code));
  }
  for (int c = 0; c < 16; ++c) {
    // Colour 0 gets background 7, as its number would not show on black.
    screen.color(c, c == 0 ? 7 : 0);
    screen.print_at(13, 9 + c * 4, console::format_using("###", {c}));
    screen.color(15, c);
    screen.print_at(14, 9 + c * 4, "    ");
  }
  screen.color(31, 4);
  screen.print_at(16, 30, " testo lampeggiante ");
  screen.color(14, 1);
  screen.print_at(18, 9, "╔══════════╗  ┌──────────┐  ░▒▓█▄▀▌▐  àèéìòù °±²√π");
  screen.color(7, 0);
  screen.print_at(22, 20, "Premi un tasto per la pagina grafica...");
}

void graphics_page(console::Screen& screen) {
  screen.set_mode(console::VideoMode::graphics);
  screen.graphics_color(1, 1);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) screen.pset(x, y, ((x / 40) + (y / 50)) % 4);
  screen.rectangle(10, 10, 309, 189, 3);
  screen.print_at(12, 12, " CGA 320 x 200 ");
  screen.print_at(24, 10, "Premi un tasto");
}

int run(console::Machine& m) {
  auto& screen = m.screen();
  screen.set_mode(console::VideoMode::text80);
  screen.show_cursor(false);
  glyph_page(screen);
  m.speaker().play("T160 L8 O3 CEG>C");
  // Holds the glyph page until a key comes, since the next call changes the video mode.
  m.keyboard().wait();
  graphics_page(screen);
  m.keyboard().wait();
  // Leaves graphics mode again so the program ends on an empty text screen.
  screen.set_mode(console::VideoMode::text80);
  screen.color(7, 0);
  screen.clear();
  return 0;
}

}  // namespace

int main() { return console::run_program("testcard", run); }
