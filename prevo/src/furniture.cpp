/*
 * Draws the parts that the pages have in common and sets their colours. begin_page clears the
 * screen before it draws the frame, so a page's own text has to follow it.
 */
#include "furniture.h"

#include <string>

namespace prevo {

ColourScheme ColourScheme::monochrome_from(int attribute) {
  ColourScheme scheme;
  scheme.colour = false;
  scheme.b = 0;
  if (attribute == 0) {
    // Black on black would hide every page: fall back to grey on black.
    scheme.f = 7;
  } else if (attribute > 31) {
    // A background in the attribute is not a foreground: keep its colour bits.
    scheme.f = (attribute & 0x0F) + ((attribute & 0x80) ? 16 : 0);
    // An attribute such as 112 (0x70) has no foreground bits and would be black on black, so it
    // becomes 7.
    if ((scheme.f & 0x0F) == 0) scheme.f = 7;
  } else {
    scheme.f = attribute;
  }
  return scheme;
}

void ColourScheme::apply(console::Screen& screen, Role role) const {
  if (colour) {
    switch (role) {
      case Role::title: screen.color(14, 9); break;
      case Role::normal: screen.color(7, 9); break;
      case Role::highlight: screen.color(0, 4); break;
    }
    return;
  }
  switch (role) {
    case Role::title: break;  // monochrome keeps the colours it has
    case Role::normal: screen.color(f, b); break;
    // Swaps the two colours; the mask drops the added 16, so 23 becomes background 7.
    case Role::highlight: screen.color(b, f & 0x0F); break;
  }
}

void PageFrame::draw(console::Screen& screen) {
  // 71 characters between the corners put the sides at columns 3 and 75.
  screen.print_line_at(1, 3, frame_top(FrameLine::doubled, 71));
  for (int row = 2; row <= 21; ++row) {
    screen.print_at(row, 3, vertical_line(FrameLine::doubled));
    screen.print_line_at(row, 75, vertical_line(FrameLine::doubled));
  }
  screen.print_line_at(22, 3, frame_bottom(FrameLine::doubled, 71));
}

void SeparatorLine::draw(console::Screen& screen, int row) { screen.print_line_at(row, 4, repeat("─", 71)); }

void begin_page(console::Screen& screen) {
  screen.clear();
  PageFrame::draw(screen);
}

void read_until_enter(console::Keyboard& keyboard) {
  for (;;) {
    const console::Key key = keyboard.wait();
    if (key.code == console::keys::enter) return;
  }
}

void wait_for_enter(console::Machine& machine) {
  machine.screen().print_line_at(
      kMessageRow, 5, "             ***** premere INVIO per continuare  *****            ");
  read_until_enter(machine.keyboard());
}

}  // namespace prevo
