// Pace of the game: the time of one step at each speed on the machine's
// clock, and what the screen work of a step costs the host.
#include <chrono>
#include <cstdio>

#include "console/machine.h"
#include "game.h"

namespace {

struct Pace {
  double step_ms = 0;       // on the machine's clock
  double host_us = 0;       // host time per step, pauses excluded (virtual)
  double shortest_ms = 1e9;
  double longest_ms = 0;
};

Pace measure(int speed, int steps) {
  console::Settings settings;
  settings.display = console::DisplayKind::headless;
  settings.disk_dir = "/tmp";
  console::Machine m(settings, "letfermo");
  Pace pace;
  console::run_on(m, [&](console::Machine& machine) {
    letfermo::Game g{machine, letfermo::kColourScheme, {}, {}, {}};
    g.state.speed = speed;
    machine.clock().randomize(1);
    letfermo::fill_board(g);
    const double start = machine.clock().elapsed();
    const auto host_start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
      const double t = machine.clock().elapsed();
      if (letfermo::game_step(g) == letfermo::StepEnd::invaded) {
        letfermo::fill_board(g);  // a lost board starts again; its last step has no pause
        continue;
      }
      const double took = (machine.clock().elapsed() - t) * 1000;
      pace.shortest_ms = std::min(pace.shortest_ms, took);
      pace.longest_ms = std::max(pace.longest_ms, took);
    }
    const auto host = std::chrono::steady_clock::now() - host_start;
    pace.step_ms = (machine.clock().elapsed() - start) * 1000 / steps;
    pace.host_us = std::chrono::duration<double, std::micro>(host).count() / steps;
    return 0;
  });
  return pace;
}

}  // namespace

int main() {
  std::printf("delay unit %.1f ms, step floor %.0f ms: step = floor + (9 - speed) x 20 units\n",
              letfermo::kDelayUnitSeconds * 1000, letfermo::kStepFloorSeconds * 1000);
  std::printf("speed  chosen ms  measured ms  shortest  longest  host work us/step\n");
  for (int speed = 0; speed <= 9; ++speed) {
    const Pace p = measure(speed, 2000);
    std::printf("%5d  %9.1f  %11.2f  %8.2f  %7.2f  %17.2f\n", speed, letfermo::step_seconds(speed) * 1000,
                p.step_ms, p.shortest_ms, p.longest_ms, p.host_us);
  }
  return 0;
}
