// Pace of the game: the time of one step at each speed on the machine's
// clock, and what the work of a step costs the host. Run with TR5_DISPLAY set
// to measure on that display's clock; headless (virtual clock) otherwise.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/machine.h"
#include "game.h"

namespace {

enum class Keys { none, block, block_with_sound };

struct Pace {
  double mean_ms = 0;  // on the machine's clock
  double shortest_ms = 1e9;
  double longest_ms = 0;
  double host_us = 0;  // host time per step
};

// The game writes nothing, but a machine tidies its disk folder when it
// starts: it gets an empty one of its own, not the shared temporary folder.
struct BenchDisk {
  BenchDisk() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tr5-pace-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~BenchDisk() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

console::Settings bench_settings() {
  static const BenchDisk disk;
  console::Settings settings;
  if (std::getenv("TR5_DISPLAY")) settings = console::settings_from_environment();
  settings.disk_dir = disk.path.empty() ? std::string(".") : disk.path.string();
  return settings;
}

// The first letter still on the board, typed as the player would.
void type_a_letter(letfermo::Game& g) {
  for (const letfermo::BoardColumn& c : g.board.columns) {
    if (c.letter != letfermo::kBlocked) {
      g.m.keyboard().push(console::Key{static_cast<std::uint8_t>(c.letter), 0});
      return;
    }
  }
}

Pace measure(int speed, int steps, Keys keys) {
  console::Machine m(bench_settings(), "letfermo");
  Pace pace;
  console::run_on(m, [&](console::Machine& machine) {
    letfermo::Game g{machine, letfermo::kColourScheme, {}, {}, {}};
    g.state.speed = speed;
    g.state.sound_on = keys == Keys::block_with_sound;
    machine.speaker().play("T150L50O4");
    machine.clock().randomize(1);
    letfermo::fill_board(g);
    double total = 0;
    int counted = 0;
    const auto host_start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
      if (keys != Keys::none) type_a_letter(g);
      const double t = machine.clock().elapsed();
      const letfermo::StepEnd end = letfermo::game_step(g);
      if (g.state.blocked_count == letfermo::kColumns || end == letfermo::StepEnd::invaded) {
        g.state.blocked_count = 0;
        letfermo::fill_board(g);  // a new board; an invaded step has no pause
        if (end == letfermo::StepEnd::invaded) continue;
      }
      const double took = (machine.clock().elapsed() - t) * 1000;
      total += took;
      ++counted;
      pace.shortest_ms = std::min(pace.shortest_ms, took);
      pace.longest_ms = std::max(pace.longest_ms, took);
    }
    const auto host = std::chrono::steady_clock::now() - host_start;
    pace.mean_ms = total / counted;
    pace.host_us = std::chrono::duration<double, std::micro>(host).count() / steps;
    return 0;
  });
  return pace;
}

void report(const char* what, int speed, const Pace& p) {
  std::printf("%-22s %5d  %9.1f  %8.2f  %8.2f  %7.2f  %10.2f\n", what, speed, letfermo::step_seconds(speed) * 1000,
              p.mean_ms, p.shortest_ms, p.longest_ms, p.host_us);
}

}  // namespace

int main() {
  const bool real = std::getenv("TR5_DISPLAY") != nullptr;
  std::printf("delay unit %.1f ms, step floor %.0f ms: step = floor + (9 - speed) x 20 units (%s clock)\n",
              letfermo::kDelayUnitSeconds * 1000, letfermo::kStepFloorSeconds * 1000,
              real ? "display's" : "virtual");
  const int steps = real ? 100 : 2000;
  std::printf("%-22s %5s  %9s  %8s  %8s  %7s  %10s\n", "keys", "speed", "chosen ms", "mean ms", "shortest",
              "longest", "host us");
  for (int speed = 0; speed <= 9; ++speed) report("none", speed, measure(speed, steps, Keys::none));
  for (int speed : {0, 9}) report("a block every step", speed, measure(speed, steps, Keys::block));
  for (int speed : {0, 9}) report("a block + CDE", speed, measure(speed, steps, Keys::block_with_sound));
  return 0;
}
