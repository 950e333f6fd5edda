// The page's monitor outlives the machines it shows: once tr5's machine is
// freed at the cycle's end, the last repaint and a look at the screen read
// the monitor's own copy of the last state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/machine.h"
#include "console/snapshot.h"
#include "web/page_monitor.h"

namespace {

using namespace console;

std::string screen_json(const MachineState& state) { return snapshot_json(take_snapshot(state, "screen", 0)); }

TEST(PageMonitor, KeepsTheLastScreenOnceTheMachineIsFreed) {
  constexpr int kWidth = 640, kHeight = 400;
  web::PageMonitor monitor;
  std::string last_screen;
  {
    Settings settings;
    Machine machine(settings, "tr5");
    monitor.show(machine.state());
    machine.screen().print_at(4, 10, "Grazie");
    monitor.paint(kWidth, kHeight, 0);
    // Changed after the last paint: only the repaint after the end shows it.
    machine.screen().print_at(6, 10, "Arrivederci");
    last_screen = screen_json(machine.state());
    monitor.keep_last_state();
  }
  ASSERT_TRUE(monitor.showing());
  EXPECT_STREQ(monitor.state()->program_name, "tr5");
  EXPECT_EQ(screen_json(*monitor.state()), last_screen);
  EXPECT_TRUE(monitor.changed());
  EXPECT_FALSE(monitor.paint(kWidth, kHeight, 0).empty());
  EXPECT_FALSE(monitor.changed());

  // The same picture as a monitor of a live machine with that screen.
  Settings settings;
  Machine live(settings, "tr5");
  live.screen().print_at(4, 10, "Grazie");
  live.screen().print_at(6, 10, "Arrivederci");
  web::PageMonitor live_monitor;
  live_monitor.show(live.state());
  live_monitor.paint(kWidth, kHeight, 0);
  const std::size_t bytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
  EXPECT_EQ(std::vector<std::uint8_t>(monitor.pixels(), monitor.pixels() + bytes),
            std::vector<std::uint8_t>(live_monitor.pixels(), live_monitor.pixels() + bytes));

  // A key typed after the end lands in the copy, not in freed memory.
  EXPECT_TRUE(monitor.key(Key{'a', 0}));
}

}  // namespace
