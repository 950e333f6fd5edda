// The window as SDL draws it (offscreen video driver, no screen needed): the
// picture read back from the renderer against the snapshot PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "console/machine.h"
#include "console/monitor.h"
#include "probe_support.h"
#include "scenes.h"
#include "shared/picture.h"

namespace {

using namespace console;

std::uint32_t px(const std::vector<std::uint32_t>& p, int w, int x, int y) {
  return p[static_cast<std::size_t>(y) * w + x];
}

bool near(std::uint32_t a, std::uint32_t b) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)) > 2) return false;
  return true;
}

// Every native pixel's centre shows that pixel's colour (either blink phase).
void expect_picture(const MachineState& state, const std::vector<std::uint32_t>& shot, int w, int h) {
  // Blinking text and the cursor may be in either phase.
  shared::Frame on, off, cursor_on, cursor_off;
  shared::render_frame(state, {true, false}, on);
  shared::render_frame(state, {false, false}, off);
  shared::render_frame(state, {true, true}, cursor_on);
  shared::render_frame(state, {false, true}, cursor_off);
  const auto l = shared::fit_layout(w, h);
  int bad = 0;
  for (int y = 0; y < on.height; ++y)
    for (int x = 0; x < on.width; ++x) {
      const int sx = l.picture.x + static_cast<int>((x + 0.5) * l.picture.w / on.width);
      const int sy = l.picture.y + static_cast<int>((y + 0.5) * l.picture.h / on.height);
      const std::uint32_t got = px(shot, w, sx, sy);
      const std::size_t i = static_cast<std::size_t>(y) * on.width + x;
      if (!near(got, on.pixels[i]) && !near(got, off.pixels[i]) && !near(got, cursor_on.pixels[i]) &&
          !near(got, cursor_off.pixels[i]) && ++bad <= 5)
        ADD_FAILURE() << "native " << x << "," << y << " got " << std::hex << got << " want " << on.pixels[i];
    }
  EXPECT_EQ(bad, 0);
  // The band in the border colour, black outside it.
  const std::uint32_t border = shared::border_colour(state);
  EXPECT_EQ(px(shot, w, l.band.x + 2, l.band.y + 2), border);
  EXPECT_EQ(px(shot, w, l.picture.x + l.picture.w + 2, l.picture.y + l.picture.h / 2), border);
  if (l.band.x > 0) {
    EXPECT_EQ(px(shot, w, 0, h / 2), 0u);
  }
}

class WindowOffscreenTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!monitor_built(DisplayKind::window)) GTEST_SKIP() << "built without SDL2";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

TEST_P(WindowOffscreenTest, PictureMatchesTheSnapshot) {
  Settings s;
  Machine m(s, "probe");
  display_tests::draw_scene(m, GetParam());
  m.screen().border(5);
  MonitorOptions options;
  options.width = 1280;
  options.height = 960;
  options.sound = false;
  std::unique_ptr<Monitor> monitor;
  try {
    monitor = open_monitor(DisplayKind::window, m.state(), options);
  } catch (const MonitorUnavailable& e) {
    GTEST_SKIP() << e.what();
  }
  monitor->sync();
  std::vector<std::uint32_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(monitor->last_frame(shot, w, h));
  ASSERT_GT(w, 1280);
  expect_picture(m.state(), shot, w, h);
  // A change of the screen reaches the window.
  m.screen().set_mode(VideoMode::text80);
  m.screen().color(15, 4);
  m.screen().clear();
  m.screen().print_at(12, 30, "cambiato");
  monitor->sync();
  ASSERT_TRUE(monitor->last_frame(shot, w, h));
  expect_picture(m.state(), shot, w, h);
}

INSTANTIATE_TEST_SUITE_P(Scenes, WindowOffscreenTest, ::testing::Values("text", "text40", "graphics"));

// Asked for a window with no graphical session (say, over ssh): a clear
// refusal, not a window drawn nowhere.
TEST(WindowWithoutSession, IsRefused) {
  if (!monitor_built(DisplayKind::window)) GTEST_SKIP() << "built without SDL2";
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  } saved[] = {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"SDL_VIDEODRIVER", {}}};
  for (auto& v : saved) {
    if (const char* e = std::getenv(v.name)) v.value = e;
    unsetenv(v.name);
  }
  Settings s;
  Machine m(s, "probe");
  MonitorOptions options;
  options.sound = false;
  std::string message;
  try {
    auto monitor = open_monitor(DisplayKind::window, m.state(), options);
  } catch (const MonitorUnavailable& e) {
    message = e.what();
  }
  for (auto& v : saved)
    if (v.value) setenv(v.name, v.value->c_str(), 1);
  EXPECT_NE(message.find("graphical session"), std::string::npos) << message;
}

}  // namespace

// Without a graphical session the user reads why, first; the complaints of
// the libraries SDL tries on the way (Wayland without XDG_RUNTIME_DIR) are
// not put ahead of it.
TEST(WindowWithoutAScreen, SaysWhyAndNothingElse) {
  const console::testing::TempDir dir;
  const std::string said = display_tests::run_output(
      "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER " +
      display_tests::shell_word(TR5_DISPLAY_PROBE) + " window text " + display_tests::shell_word(dir.str()) + " 2>&1");
  EXPECT_EQ(said, "no window can be opened: there is no graphical session (DISPLAY or WAYLAND_DISPLAY)\n");
}
