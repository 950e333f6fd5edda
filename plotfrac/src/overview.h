#pragma once
// The overview picture "GRAFICO": the whole set, as plotting draws it.
#include <string>

#include "console/screen.h"

namespace plotfrac {

// Draws the frame and every pixel of the overview figure (panel left empty).
void draw_overview_figure(console::Screen& screen);

// The picture file's bytes, computed afresh.
std::string make_overview_picture();

}  // namespace plotfrac
