/*
 * Lets the user pick a square of a picture and turns it into the parameters of a new figure. One
 * CursorState passes from the cursor loop to the window loop and on to the confirmation, which
 * starts the plotting. The picture is kept on the screen itself, so both loops save the pixels
 * they cover and put them back before they move on. The results decide between more cursor moves,
 * the main menu and the end.
 */
#include "zoom.h"

#include <string>

#include "console/numbers.h"
#include "console/picture.h"
#include "escape.h"
#include "locations.h"
#include "plotting.h"

namespace plotfrac {

namespace {

// Figure pixels 1-195 are drawn two pixels further right and down, which gives 3-197.
constexpr int kLow = 3;    // cursor range, both directions
constexpr int kHigh = 197;

void show_coordinates(console::Screen& screen, const CursorState& c) {
  screen.print_at(24, 27, console::format_using("X=###", {c.x - 2}));
  screen.print_at(24, 33, console::format_using("Y=###", {c.y - 2}));
}

void print_cursor_help(console::Screen& screen) {
  screen.print_at(6, 27, "      \x18");
  screen.print_at(7, 30, " \x1b   \x1a");
  screen.print_at(8, 27, "      \x19");
  screen.print_at(10, 27, "Usa le freccie");
  screen.print_at(11, 27, "per muovere il");
  screen.print_at(12, 27, "cursore");
  screen.print_at(15, 27, "B  Blocca il");
  screen.print_at(16, 27, "   cursore");
  screen.print_at(18, 27, "E  Espande la");
  screen.print_at(19, 27, "   finestra");
  screen.print_at(21, 27, "C  Contrae la");
  screen.print_at(22, 27, "   finestra");
}

// The real axis runs down the screen and the imaginary one to the right, so y goes with origin_re
// and x with origin_im. At an edge neither changes, which keeps pixel and origin in step.
void move_cursor(CursorState& c, int scan) {
  if (scan == console::keys::up && c.y > kLow) {
    --c.y;
    c.origin_re -= c.step;
  } else if (scan == console::keys::down && c.y < kHigh) {
    ++c.y;
    c.origin_re += c.step;
  } else if (scan == console::keys::right && c.x < kHigh) {
    ++c.x;
    c.origin_im += c.step;
  } else if (scan == console::keys::left && c.x > kLow) {
    --c.x;
    c.origin_im -= c.step;
  }
}

void leave_to_text(console::Screen& screen) {
  screen.clear();
  screen.set_mode(console::VideoMode::text80);
}

}  // namespace

// Screen pixel 10 is figure pixel 8 and the cursor's origin belongs to the pixel before it, hence
// 7 steps from the picture's origin.
CursorState cursor_on_picture(double origin_re, double origin_im, double step) {
  CursorState c;
  c.x = 10;
  c.y = 10;
  c.step = step;
  c.origin_re = origin_re + 7 * step;
  c.origin_im = origin_im + 7 * step;
  return c;
}

Page zoom_on_overview(console::Machine& m) {
  auto& screen = m.screen();
  screen.set_mode(console::VideoMode::graphics);
  screen.graphics_color(1);
  screen.clear();
  try {
    CursorState cursor;
    cursor.step = kOverviewStep;
    cursor.origin_re = 7 * cursor.step - 2;
    cursor.origin_im = 7 * cursor.step - 1.25;
    m.at(location::overview_picture);
    console::load_picture(m, "GRAFICO");
    for (int row = 1; row <= 3; ++row) screen.print_at(row, 27, std::string(14, ' '));
    screen.print_at(1, 31, "Insieme");
    screen.print_at(2, 31, "   di  ");
    screen.print_at(3, 30, "MANDELBROT");
    return cursor_mode(m, cursor);
  } catch (const console::Failure& failure) {
    // A disk that is not ready is reported for two seconds and leads back to the menu; other
    // failures print their numbers and end the program.
    if (failure.code() == console::error::disk_not_ready) {
      screen.print_at(23, 10, "Disco non pronto...");
      m.clock().pause(2.0);
      return Page::main_menu;
    }
    screen.print(failure_numbers(failure));
    return Page::end;
  }
}

Page cursor_mode(console::Machine& m, CursorState& c) {
  auto& screen = m.screen();
  m.at(location::cursor);
  print_cursor_help(screen);
  // Read before the mark covers it, since this colour is put back when the cursor leaves.
  c.under_colour = screen.point(c.x, c.y);
  screen.pset(c.x, c.y, 0);
  show_coordinates(screen, c);
  for (;;) {
    const console::Key key = m.keyboard().wait();
    if (key.is('B') || key.is('b')) {
      switch (window_mode(m, c)) {
        case WindowResult::closed:
          continue;
        case WindowResult::plotted:
          leave_to_text(screen);
          return Page::main_menu;
        case WindowResult::end:
          return Page::end;
      }
    } else if (key.is(console::keys::escape)) {
      leave_to_text(screen);
      return Page::main_menu;
    } else if (key.extended()) {
      // The old pixel must be restored before move_cursor changes x and y. The new mark is 1 on
      // colour 0 and 0 on the others, so it differs from what it covers.
      screen.pset(c.x, c.y, c.under_colour);
      move_cursor(c, key.scan);
      c.under_colour = screen.point(c.x, c.y);
      screen.pset(c.x, c.y, c.under_colour == 0 ? 1 : 0);
      show_coordinates(screen, c);
    }
  }
}

WindowResult window_mode(console::Machine& m, CursorState& c) {
  auto& screen = m.screen();
  screen.print_at(15, 27, "ESC Per uscire");
  screen.print_at(16, 27, std::string(10, ' '));
  c.x2 = c.x + 2;
  c.y2 = c.y + 2;
  // The first window spans x to x + 2, which is 3 pixels. Later changes keep width at (x2 - x + 1)
  // steps.
  c.width = 3 * c.step;
  c.saved_block = screen.get_block(c.x, c.y, c.x2, c.y2);
  for (;;) {
    const console::Key key = m.keyboard().wait();
    if (key.is('E') || key.is('e')) {
      // The window may reach column 198 but only row 197.
      if (c.x2 <= 196 && c.y2 <= 195) {
        // The old block goes back while x2 and y2 still describe it; then the larger block is
        // read, and the outline comes last. In another order the outline would be saved as part of
        // the picture.
        screen.put_block(c.x, c.y, c.saved_block);
        c.x2 += 2;
        c.y2 += 2;
        c.width += 2 * c.step;
        c.saved_block = screen.get_block(c.x, c.y, c.x2, c.y2);
        screen.rectangle(c.x, c.y, c.x2, c.y2, 0);
      }
    } else if (key.is('C') || key.is('c')) {
      if (c.x2 > c.x + 2) {
        screen.put_block(c.x, c.y, c.saved_block);
        c.x2 -= 2;
        c.y2 -= 2;
        c.width -= 2 * c.step;
        c.saved_block = screen.get_block(c.x, c.y, c.x2, c.y2);
        screen.rectangle(c.x, c.y, c.x2, c.y2, 0);
      }
    } else if (key.is(console::keys::escape)) {
      screen.put_block(c.x, c.y, c.saved_block);
      // The block was taken with the cursor's mark in its corner, so the mark comes back with it;
      // under_colour still holds the picture's own colour.
      screen.pset(c.x, c.y, screen.point(c.x, c.y) != 0 ? 1 : 0);
      c.x2 = 0;
      c.y2 = 0;
      c.width = 0;
      screen.print_at(15, 27, "B  Blocca il  ");
      screen.print_at(16, 27, "   cursore");
      return WindowResult::closed;
    } else if (key.is(console::keys::enter)) {
      return confirm_window(m, c);
    }
  }
}

WindowResult confirm_window(console::Machine& m, const CursorState& c) {
  auto& screen = m.screen();
  screen.clear();
  try {
    m.at(location::confirm);
    FigureParams figure;
    // The window is stretched to 195 pixels: 3 pixels of the overview give 3 * 0.0128205128205128
    // / 195, about 0.000197, a 65-fold enlargement.
    figure.step_re = c.width / kFigureSize;
    figure.step_im = c.width / kFigureSize;
    // A small enough width divides to exactly zero, and then the whole figure would fall on one
    // point.
    if (figure.step_re == 0 || figure.step_im == 0) {
      screen.print_at(10, 10, "INTERVALLO TROPPO PICCOLO! (ESC PER USCIRE)");
      m.keyboard().wait();
      leave_to_text(screen);
      return WindowResult::end;
    }
    draw_frame(screen);
    print_plotting_panel(screen);
    figure.origin_re = c.origin_re;
    figure.origin_im = c.origin_im;
    figure.column = 0;
    figure.row = 0;
    print_status_line(screen, 0, 0);
    plot_figure(m, figure, 1);
  } catch (const console::Failure& failure) {
    report_plotting_failure(m, failure);
  }
  // Reached after a saved, an abandoned and a failed plot alike; the caller then returns to the
  // main menu.
  return WindowResult::plotted;
}

}  // namespace plotfrac
