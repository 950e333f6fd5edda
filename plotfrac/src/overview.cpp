/*
 * Computes the whole Mandelbrot set on one fixed grid and paints it inside the figure frame. The
 * same drawing serves a given screen or a headless machine whose graphics page is encoded into
 * file bytes.
 */
#include "overview.h"

#include <array>
#include <vector>

#include "console/machine.h"
#include "console/picture.h"
#include "escape.h"
#include "plotting.h"
#include "zoom.h"

namespace plotfrac {

void draw_overview_figure(console::Screen& screen) {
  draw_frame(screen);
  const FigureGrid grid{kOverviewOriginRe, kOverviewOriginIm, kOverviewStep, kOverviewStep};
  std::vector<std::uint8_t> counts(kFigureSize * kFigureSize);
  compute_figure_counts(grid, 1, counts.data());
  // Pixels count from 1 but counts from 0: pixel (1, 1) takes counts[0] and lands on screen pixel
  // (3, 3).
  for (int py = 1; py <= kFigureSize; ++py)
    for (int px = 1; px <= kFigureSize; ++px)
      screen.pset(px + 2, py + 2, colour_of_count(counts[(py - 1) * kFigureSize + px - 1]));
}

std::string make_overview_picture() {
  console::Settings settings;
  settings.display = console::DisplayKind::headless;
  console::Machine m(settings, "grafico");
  auto& screen = m.screen();
  screen.set_mode(console::VideoMode::graphics);
  screen.graphics_color(1);
  screen.clear();
  draw_overview_figure(screen);
  return console::encode_picture(screen.graphics_page());
}

}  // namespace plotfrac
