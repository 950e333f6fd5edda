// From opening the machine to the menu screen drawn, on the headless display.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "console/machine.h"
#include "launcher.h"

int main() {
  const auto dir = std::filesystem::temp_directory_path() / "menu-bench";
  std::filesystem::create_directories(dir);
  constexpr int kRuns = 200;
  double total_ms = 0, worst_ms = 0;
  for (int i = 0; i < kRuns; ++i) {
    // Started before the settings and the machine are made, so opening the machine counts.
    // Launcher and machine are destroyed after ms is taken, so closing them does not.
    const auto start = std::chrono::steady_clock::now();
    console::Settings s;
    s.display = console::DisplayKind::headless;
    s.disk_dir = dir.string();
    console::Machine m(s, "menu");
    menu::Launcher l(m);
    menu::start_up(l);
    menu::draw_menu_screen(l);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total_ms += ms;
    if (ms > worst_ms) worst_ms = ms;
  }
  // The target is only printed: the exit status is 0 whatever the times are. The directory is
  // shared by all runs and removed once at the end.
  std::printf("menu start to screen drawn: mean %.3f ms, worst %.3f ms over %d runs (target < 5 ms)\n",
              total_ms / kRuns, worst_ms, kRuns);
  std::filesystem::remove_all(dir);
  return 0;
}
