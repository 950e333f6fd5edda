#pragma once
// A figure on disk: its picture file (the name as typed) and its parameter
// file (the name + ".DAT", the six FigureParams values as text).
#include <string>
#include <string_view>

#include "console/machine.h"
#include "figure.h"

namespace plotfrac {

// The parameter file's six lines.
void write_figure_params(console::OutputFile& out, const FigureParams& figure);
void write_figure_params(console::Machine& m, std::string_view file_name, const FigureParams& figure);
// The six values of a parameter file's text; a value beyond the range of its
// precision fails as an overflow, as the machine's number input does.
FigureParams parse_figure_params(console::InputFile& in);
FigureParams read_figure_params(console::Machine& m, std::string_view file_name);

// The save dialog of plotting: asks for a name, saves the picture with an
// empty panel and the parameters.
void save_figure(console::Machine& m, const FigureParams& figure);

enum class LoadFor { zoom, continuation };

// Menu entries 2 and 3, from the name prompt under the menu.
Page load_figure(console::Machine& m, LoadFor purpose);

}  // namespace plotfrac
