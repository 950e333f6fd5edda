// Machine settings read from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "console/settings.h"

namespace {

using console::TerminalCells;

// Sets a variable for as long as it lives.
class Variable {
 public:
  Variable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~Variable() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(Settings, TerminalCells) {
  const Variable display("TR5_DISPLAY", "headless");
  const struct {
    const char* value;
    TerminalCells cells;
  } cases[] = {{"", TerminalCells::automatic},       {"auto", TerminalCells::automatic},
               {"quadrant", TerminalCells::quadrant}, {"sextant", TerminalCells::sextant},
               {"braille", TerminalCells::braille}};
  for (const auto& c : cases) {
    const Variable cells("TR5_TERMINAL_CELLS", c.value);
    EXPECT_EQ(console::settings_from_environment().terminal_cells, c.cells) << c.value;
  }
  const Variable cells("TR5_TERMINAL_CELLS", "Braille");
  try {
    console::settings_from_environment();
    ADD_FAILURE() << "a bad value was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "TR5_TERMINAL_CELLS must be auto, quadrant, sextant or braille, not 'Braille'");
  }
}

}  // namespace

namespace {

// The host's audio: on, but off by default on the terminal display over SSH,
// where the speakers would be the far machine's.
TEST(Settings, SoundFollowsTheSettingThenTheDisplayOverSsh) {
  const struct {
    const char* display;
    const char* sound;  // "" = not set
    const char* ssh;    // "" = not over SSH
    bool on;
  } cases[] = {
      {"terminal", "", "", true},           {"terminal", "", "10.0.0.1 5 10.0.0.2 22", false},
      {"terminal", "on", "10.0.0.1 5 10.0.0.2 22", true},
      {"window", "", "10.0.0.1 5 10.0.0.2 22", true},
      {"headless", "", "10.0.0.1 5 10.0.0.2 22", true}, {"window", "off", "", false},
      {"headless", "off", "", false},
  };
  for (const auto& c : cases) {
    const Variable display("TR5_DISPLAY", c.display), sound("TR5_SOUND", c.sound), ssh("SSH_CONNECTION", c.ssh);
    EXPECT_EQ(console::settings_from_environment().sound, c.on) << c.display << " '" << c.sound << "' '" << c.ssh << "'";
  }
}

}  // namespace
