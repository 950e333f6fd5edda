#include "plotting.h"

#include <array>
#include <cstdint>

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

namespace {

// Three digits right-aligned, blanks in front, as "###" prints 0-999:
// character i in byte i.
constexpr std::uint32_t three_digits(int value) {
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint32_t hundreds = v / 100;
  const std::uint32_t tens = v / 10 - hundreds * 10;
  const std::uint32_t units = v - v / 10 * 10;
  const std::uint32_t first = hundreds ? '0' + hundreds : ' ';
  const std::uint32_t second = v >= 10 ? '0' + tens : ' ';
  return first | second << 8 | ('0' + units) << 16;
}

}  // namespace

// Every value at hand: the status line changes at every pixel.
const std::array<std::uint32_t, 1000> StatusLine::kDigits = [] {
  std::array<std::uint32_t, 1000> table{};
  for (int v = 0; v < 1000; ++v) table[v] = three_digits(v);
  return table;
}();

std::string_view StatusLine::text_by_mask(int column, int row) {
  other_ = console::format_using("X=###  Y=###", {column, row});
  return other_;
}

void print_status_line(console::Screen& screen, int column, int row) {
  StatusLine line;
  screen.print_at(24, 27, line.text(column, row));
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
// While no key waits and the display lets a row's looks pass at once, the
// row is drawn whole instead: what the screen shows after it is the same.
Stop plot_pixels(console::Machine& m, FigureParams& figure, int start_row) {
  auto& screen = m.screen();
  auto& keyboard = m.keyboard();
  StatusLine status;
  FigureComputer computer(grid_of(figure), start_row);
  for (int py = start_row; py <= kFigureSize; ++py) {
    figure.row = static_cast<float>(py);
    const std::uint8_t* colours = computer.row_colours(py);
    if (keyboard.pass_quiet_polls(kFigureSize)) {
      screen.print_at(24, 27, status.text(kFigureSize, py));
      screen.pset_row(3, py + 2, colours, kFigureSize);
    } else {
      for (int px = 1; px <= kFigureSize; ++px) {
        figure.column = static_cast<float>(px);
        screen.print_at(24, 27, status.text(px, py));
        screen.pset(px + 2, py + 2, colours[px - 1]);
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
    }
    figure.column = kPastEnd;
    screen.print_at(24, 27, status.text(kPastEnd, py));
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
