#pragma once
// A figure: the plane it shows and how far its computation has got.
#include "figure_computer.h"

namespace plotfrac {

struct FigureParams {
  float column = 0;  // pixel being computed, 1-195; 196 once its row is done
  float row = 0;     // row being computed, 1-195; 196 once the figure is done
  double step_re = 0;
  double step_im = 0;
  double origin_re = 0;
  double origin_im = 0;
};

inline FigureGrid grid_of(const FigureParams& f) { return {f.origin_re, f.origin_im, f.step_re, f.step_im}; }

// The program's pages: the title page with its menu, to which every action
// comes back, and the end.
enum class Page { main_menu, end };

}  // namespace plotfrac
