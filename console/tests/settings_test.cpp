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
