#include "scenes.h"

namespace display_tests {

void draw_scene(console::Machine& m, const std::string& name) {
  auto& s = m.screen();
  if (name == "graphics") {
    s.set_mode(console::VideoMode::graphics);
    s.graphics_color(1, 1);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) s.pset(x, y, ((x / 8) + (y / 5)) % 4);
    s.rectangle(0, 0, 319, 199, 3);
    for (int x = 100; x < 140; ++x) s.pset(x, 100, (x % 4));  // single pixels
    s.print_at(12, 5, "Grafica");
    return;
  }
  if (name == "rare") {
    // A figure's end: mostly one colour, 19 pixels of another, on blue.
    s.set_mode(console::VideoMode::graphics);
    s.graphics_color(1, 1);
    for (int y = 20; y < 180; ++y)
      for (int x = 40; x < 280; ++x) s.pset(x, y, (x + y) % 97 == 0 ? 3 : 1);
    for (int i = 0; i < 19; ++i) s.pset(100 + 7 * i, 90 + i % 5, 2);
    return;
  }
  if (name == "rare-moved") {
    // Drawn over "rare": a cursor's move, a few pixels changed.
    s.pset(150, 60, 3);
    s.pset(151, 60, 3);
    s.pset(150, 61, 0);
    s.pset(200, 150, 2);
    return;
  }
  if (name == "rare-moved-on") {
    // Drawn over "rare-moved": the next move, a mark over several cells.
    s.pset(150, 60, 1);
    for (int y = 100; y < 112; ++y)
      for (int x = 60; x < 75; ++x) s.pset(x, y, (x + y) % 3 ? 0 : 2);
    return;
  }
  if (name == "text40") {
    s.set_mode(console::VideoMode::text40);
    s.color(14, 1);
    s.clear();
    s.print_at(1, 1, "╔══════════════════╗");
    s.print_at(2, 1, "║ quaranta colonne ║");
    s.print_at(3, 1, "╚══════════════════╝");
    s.show_cursor(false);
    return;
  }
  if (name == "underline") {
    // The cursor a program leaves as the adapter starts: an underline.
    s.set_mode(console::VideoMode::text80);
    s.color(7, 0);
    s.clear();
    s.locate(3, 5);
    s.show_cursor(true);
    return;
  }
  if (name == "cursor") {
    // The tall cursor a program asks for with lines 0 to 9.
    s.set_mode(console::VideoMode::text80);
    s.color(14, 1);
    s.clear();
    s.locate(3, 5);
    s.cursor_shape(0, 9);
    s.show_cursor(true);
    return;
  }
  s.set_mode(console::VideoMode::text80);
  s.color(7, 0);
  s.clear();
  s.show_cursor(false);
  s.print_at(1, 1, "TR 5 prova dello schermo: àèéìòù °±²√π ░▒▓█▄▀▌▐ ☺☻♥♦♣♠•◘○");
  for (int code = 1; code < 256; ++code) {
    s.locate(3 + code / 64, 1 + code % 64);
    s.put_code(static_cast<std::uint8_t>(code));
  }
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      s.color(fg, bg);
      s.print_at(8 + bg, 1 + fg * 3, "Ab ");
    }
  s.color(14, 1);
  s.print_at(18, 5, "╔══════════╗  ┌──────────┐");
  s.print_at(19, 5, "║  doppia  ║  │ semplice │");
  s.print_at(20, 5, "╚══════════╝  └──────────┘");
  s.color(31, 4);
  s.print_at(22, 30, " testo lampeggiante ");
  s.color(15, 2);
  s.print_at(25, 1, "ultima riga");
  s.print_at(25, 70, "fine riga ");
}

}  // namespace display_tests
