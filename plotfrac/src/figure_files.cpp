/*
 * Saves a plotted figure as two files and brings one back to be zoomed or continued. Six numbers
 * travel between FigureParams and a text file by position alone, so the writer and the parser must
 * keep the same order. Saving asks for a name, blanks the panel, captures the screen and closes
 * both files together. Loading reads the parameters first, may turn the figure down while the menu
 * is still showing, and only then switches to graphics, draws the picture and hands over to the
 * cursor or to the plotting. Failures on the way end in one handler that decides between asking
 * again, the main menu and the end.
 */
#include "figure_files.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "console/cp437.h"
#include "console/numbers.h"
#include "console/picture.h"
#include "escape.h"
#include "locations.h"
#include "plotting.h"
#include "zoom.h"

namespace plotfrac {

namespace {

// Both limits are compared with console::text_length of what was typed, and a longer name is asked
// for again. The load limit matches the 20 underscores of its prompt.
constexpr std::size_t kSaveNameMax = 8;
constexpr std::size_t kLoadNameMax = 20;

std::string params_file(std::string_view name) { return std::string(name) + ".DAT"; }

}  // namespace

// 17 digits where 16 would not read back as the same double: a continued
// figure must use exactly the steps and origins it was started with.
void write_figure_params(console::OutputFile& out, const FigureParams& f) {
  // The lines carry no labels: parse_figure_params takes them back in exactly this order, so a
  // change here needs the same change there.
  out.write_line(console::print_single(f.column));
  out.write_line(console::print_single(f.row));
  out.write_line(console::print_double_exact(f.step_re));
  out.write_line(console::print_double_exact(f.step_im));
  out.write_line(console::print_double_exact(f.origin_re));
  out.write_line(console::print_double_exact(f.origin_im));
}

void write_figure_params(console::Machine& m, std::string_view file_name, const FigureParams& f) {
  console::OutputFile out = m.disk().create(file_name);
  write_figure_params(out, f);
  out.close();
}

namespace {

// The number input of the machine: a value beyond the range of a single is
// an overflow (one beyond a double's already reads as the largest double).
float single_value(console::InputFile& in) {
  const double v = in.read_number();
  // The comparison is negated so that a NaN, for which every comparison is false, fails as well.
  if (!(std::fabs(v) <= std::numeric_limits<float>::max())) throw console::Failure(console::error::overflow, in.name());
  return static_cast<float>(v);
}

}  // namespace

FigureParams parse_figure_params(console::InputFile& in) {
  FigureParams f;
  f.column = single_value(in);
  f.row = single_value(in);
  f.step_re = in.read_number();
  f.step_im = in.read_number();
  f.origin_re = in.read_number();
  f.origin_im = in.read_number();
  return f;
}

FigureParams read_figure_params(console::Machine& m, std::string_view file_name) {
  console::InputFile in = m.disk().open_input(file_name);
  const FigureParams f = parse_figure_params(in);
  in.close();
  return f;
}

void save_figure(console::Machine& m, const FigureParams& figure) {
  auto& screen = m.screen();
  m.at(location::save_name);
  screen.print_at(15, 27, "Dammi il nome");
  screen.print_at(16, 27, "della figura:");
  screen.print_at(18, 27, "_____________");
  std::string name;
  do {
    screen.locate(18, 27);
    name = m.keyboard().input_line();
  } while (console::text_length(name) > kSaveNameMax);
  // The dialog has to be gone before screen_picture runs, or the prompt and the typed name would
  // be saved with the figure. The 13 blanks cover columns 27 to 39 on each of the 24 rows.
  for (int row = 24; row >= 1; --row) screen.print_at(row, 27, std::string(13, ' '));
  m.at(location::save_picture);
  console::OutputFile picture = m.disk().create(name);
  picture.write_bytes(console::screen_picture(m));
  // Flushed before the location moves on to the parameters, while the current step is still the
  // picture.
  picture.flush();
  m.at(location::save_params);
  console::OutputFile params = m.disk().create(params_file(name));
  write_figure_params(params, figure);
  // Both or neither: a picture never meets the parameters of another figure.
  m.disk().close_together({&picture, &params});
  screen.print_at(20, 27, "Figura salvata");
  m.clock().pause(2.0);
}

namespace {

std::string name_in_brackets(const std::string& name) {
  // Keeps the result within 13 columns, the width that save_figure blanks: 11 characters fit
  // whole, and 12 or more are cut to 11 plus the two brackets.
  if (console::text_length(name) < 12) return "(" + name + ")";
  return "(" + console::text_left(name, 11) + ")";
}

// Prompt and name, under the menu; empty when the user gives none.
std::string ask_figure_name(console::Machine& m, LoadFor purpose) {
  auto& screen = m.screen();
  screen.print_line_at(22, 10, "Scrivi il nome della figura da caricare : ____________________");
  for (;;) {
    screen.locate(22, 52);
    std::string name = m.keyboard().input_line();
    if (console::text_length(name) <= kLoadNameMax) return name;
    // Redraws the 20 underscores from column 52 and blanks what ran past them: to column 79 for a
    // zoom, to column 80 for a continuation.
    screen.print_at(22, 52, std::string(20, '_') + std::string(purpose == LoadFor::zoom ? 8 : 9, ' '));
  }
}

// A row from a file may lie beyond any int (even -inf): bounded before it becomes one.
int start_row_of(float row) { return row >= 1 ? static_cast<int>(std::min(row, float{kFigureSize})) : 1; }

// True when the figure does not suit the purpose, after showing the reason for two seconds and
// wiping it. A zoom needs both column and row to have reached kFigureSize; a continuation needs
// neither to be beyond it. Values exactly equal to kFigureSize therefore pass both tests.
bool refused(console::Machine& m, LoadFor purpose, const FigureParams& f) {
  auto& screen = m.screen();
  if (purpose == LoadFor::zoom && (f.column < kFigureSize || f.row < kFigureSize)) {
    screen.print_line_at(23, 10, "Non e' possibile ingrandire una figura non terminata");
    m.clock().pause(2.0);
    screen.print_at(23, 10, std::string(53, ' '));
    return true;
  }
  if (purpose == LoadFor::continuation && (f.column > kFigureSize || f.row > kFigureSize)) {
    screen.print_line_at(23, 10, "Non e' possibile continuare una figura gia' terminata");
    m.clock().pause(2.0);
    screen.print_at(23, 10, std::string(57, ' '));
    return true;
  }
  return false;
}

}  // namespace

Page load_figure(console::Machine& m, LoadFor purpose) {
  auto& screen = m.screen();
  // A missing parameter file and a missing picture raise the same error code; this flag, set only
  // around load_picture, tells the handler which one it was.
  bool loading_picture = false;
  for (;;) {
    // Declared outside the try because the handler's messages need the name.
    std::string name;
    try {
      m.at(location::load_name);
      name = ask_figure_name(m, purpose);
      if (name.empty()) return Page::main_menu;

      m.at(location::load_params);
      const FigureParams stored = read_figure_params(m, params_file(name));
      if (refused(m, purpose, stored)) continue;

      screen.set_mode(console::VideoMode::graphics);
      screen.graphics_color(1);
      m.at(location::load_picture);
      loading_picture = true;
      console::load_picture(m, name);
      loading_picture = false;
      screen.print_at(1, 31, "Insieme");
      screen.print_at(2, 31, "   di  ");
      screen.print_at(3, 30, "MANDELBROT");
      screen.print_at(13, 27, name_in_brackets(name));

      if (purpose == LoadFor::zoom) {
        CursorState cursor = cursor_on_picture(stored.origin_re, stored.origin_im, stored.step_im);
        return cursor_mode(m, cursor);
      }
      screen.print_at(6, 27, "ESC Abbandona");
      screen.print_at(7, 27, "    senza");
      screen.print_at(8, 27, "    salvare");
      screen.print_at(10, 27, "RETURN Salva");
      screen.print_at(11, 27, "   la figura");
      // The plotting gets its own copy, since stored is const. The starting row is passed apart
      // and bounded: a stored row of 57.0 starts at 57, 0.5 at 1.
      FigureParams figure = stored;
      try {
        plot_figure(m, figure, start_row_of(figure.row));
      } catch (const console::Failure& failure) {
        report_plotting_failure(m, failure);
      }
      return Page::main_menu;
    } catch (const console::Failure& failure) {
      if (failure.code() == console::error::file_not_found && loading_picture) {
        loading_picture = false;
        screen.print_at(1, 1, "NON RIESCO A TROVARE IL GRAFICO " + name);
        m.clock().pause(2.0);
        return Page::main_menu;
      }
      if (failure.code() == console::error::file_not_found) {
        screen.print_line_at(23, 10, "Non riesco a trovare il file " + params_file(name));
        m.clock().pause(2.0);
        screen.print_line_at(23, 10, std::string(purpose == LoadFor::zoom ? 56 : 57, ' '));
        // The parameters are read before the switch to graphics, so the menu is still on screen
        // and the name can simply be asked for again.
        continue;
      }
      if (failure.code() == console::error::disk_not_ready) {
        screen.print_at(23, 10, "Disco non pronto...");
        m.clock().pause(2.0);
        return Page::main_menu;
      }
      screen.print(failure_numbers(failure));
      // Waits for a key so the numbers can be read before the mode changes.
      m.keyboard().wait();
      screen.set_mode(console::VideoMode::text80);
      if (purpose == LoadFor::continuation) screen.clear();
      return Page::end;
    }
  }
}

}  // namespace plotfrac
