#include "plotting.h"

#include "console/numbers.h"
#include "escape.h"
#include "figure_files.h"
#include "locations.h"

namespace plotfrac {

void print_plotting_panel(console::Screen& screen) {
  screen.print_at(1, 31, "Insieme");
  screen.print_at(2, 31, "   di  ");
  screen.print_at(3, 30, "MANDELBROT");
  screen.print_at(6, 27, "ESC Abbandona");
  screen.print_at(7, 27, "    senza");
  screen.print_at(8, 27, "    salvare");
  screen.print_at(10, 27, "RETURN Salva");
  screen.print_at(11, 27, "   la figura");
}

void print_status_line(console::Screen& screen, int column, int row) {
  screen.print_at(24, 27, console::format_using("X=###  Y=###", {column, row}));
}

void draw_frame(console::Screen& screen) { screen.rectangle(1, 1, 199, 199, 3); }

std::string failure_numbers(const console::Failure& failure) {
  return console::print_single(static_cast<float>(failure.code())) +
         console::print_single(static_cast<float>(failure.location()));
}

void report_plotting_failure(console::Machine& m, const console::Failure& failure) {
  m.screen().print_at(1, 27, "** ERRORE **" + failure_numbers(failure));
  m.keyboard().wait();
}

namespace {

enum class Stop { abandoned, save, finished };

// Draws pixel after pixel, each with its status line and a look at the
// keyboard, so that a key takes effect at the pixel where it is pressed.
Stop plot_pixels(console::Machine& m, FigureParams& figure, int start_row) {
  auto& screen = m.screen();
  auto& keyboard = m.keyboard();
  FigureComputer computer(grid_of(figure), start_row);
  for (int py = start_row; py <= kFigureSize; ++py) {
    figure.row = static_cast<float>(py);
    for (int px = 1; px <= kFigureSize; ++px) {
      figure.column = static_cast<float>(px);
      const int count = computer.count(px, py);
      print_status_line(screen, px, py);
      screen.pset(px + 2, py + 2, colour_of_count(count));
      if (const auto key = keyboard.poll()) {
        if (key->is(' ')) {
          keyboard.wait();
        } else if (key->is(console::keys::escape)) {
          return Stop::abandoned;
        } else if (key->is(console::keys::enter)) {
          return Stop::save;
        }
      }
    }
    figure.column = kPastEnd;
    print_status_line(screen, kPastEnd, py);
  }
  figure.row = kPastEnd;
  return Stop::finished;
}

}  // namespace

void plot_figure(console::Machine& m, FigureParams& figure, int start_row) {
  m.at(location::plotting);
  // A row from a file may be anything; the rows of a figure are 1-195.
  if (start_row < 1) start_row = 1;
  if (start_row > kFigureSize) start_row = kFigureSize;
  switch (plot_pixels(m, figure, start_row)) {
    case Stop::abandoned:
      return;
    case Stop::save:
      save_figure(m, figure);
      return;
    case Stop::finished:
      break;
  }
  m.speaker().beep();
  m.speaker().beep();
  m.screen().print_at(19, 27, "  FIGURA");
  m.screen().print_at(20, 27, " TERMINATA");
  for (;;) {
    const console::Key key = m.keyboard().wait();
    if (key.is(console::keys::escape)) return;
    if (key.is(console::keys::enter)) {
      save_figure(m, figure);
      return;
    }
  }
}

}  // namespace plotfrac
