// The page's keyboard: the browser's key names (KeyboardEvent.key) to BIOS
// codes, with every modifier.
#include <gtest/gtest.h>

#include "shared/pc_keys.h"
#include "web/web_keys.h"

namespace {

using console::shared::kAlt;
using console::shared::kCtrl;
using console::shared::kShift;

// A key with a character has its code and scan 0; the others have code 0 and a scan that depends
// on the modifier. F1 is 59 alone and 84 with Shift. Ctrl+F5 is 98, four above Ctrl+F1's 94, and
// Shift+Ctrl+F9 is 102, eight above it, so Ctrl wins over Shift.
TEST(WebKeys, NamesGiveBiosCodes) {
  const struct {
    const char* name;
    int modifiers;
    int code, scan;  // -1: no key
  } cases[] = {
      {"Enter", 0, 13, 0},         {"Escape", 0, 27, 0},       {"Backspace", 0, 8, 0},
      {"Tab", 0, 9, 0},            {"Tab", kShift, 0, 15},     {"ArrowUp", 0, 0, 72},
      {"ArrowDown", 0, 0, 80},     {"ArrowLeft", 0, 0, 75},    {"ArrowLeft", kCtrl, 0, 115},
      {"ArrowRight", kCtrl, 0, 116}, {"Home", 0, 0, 71},       {"End", kCtrl, 0, 117},
      {"PageUp", 0, 0, 73},        {"PageDown", kCtrl, 0, 118}, {"Insert", 0, 0, 82},
      {"Delete", kCtrl, 0, 83},    {"F1", 0, 0, 59},           {"F10", 0, 0, 68},
      {"F1", kShift, 0, 84},       {"F5", kCtrl, 0, 98},       {"F10", kAlt, 0, 113},
      {"F9", kShift | kCtrl, 0, 102}, {"Enter", kAlt, -1, -1},  {"F11", 0, -1, -1},
      {"F12", 0, -1, -1},          {"PrintScreen", 0, -1, -1},
  };
  for (const auto& c : cases) {
    const auto k = console::web::key_from_name(c.name, c.modifiers);
    // An expected -1 means an empty result, which has no code or scan to compare.
    if (c.code < 0) {
      EXPECT_FALSE(k) << c.name << " with " << c.modifiers;
      continue;
    }
    // The assertion ends the test here, before an empty result is dereferenced below.
    ASSERT_TRUE(k) << c.name << " with " << c.modifiers;
    EXPECT_EQ(k->code, c.code) << c.name << " with " << c.modifiers;
    EXPECT_EQ(k->scan, c.scan) << c.name << " with " << c.modifiers;
  }
}

// F11 and Alt+Enter give no BIOS key in the table above, so one press cannot be both a command and
// a key.
TEST(WebKeys, FullScreenKeys) {
  using console::web::command_from_name;
  using console::web::PageCommand;
  EXPECT_EQ(command_from_name("F11", 0), PageCommand::fullscreen);
  EXPECT_EQ(command_from_name("Enter", kAlt), PageCommand::fullscreen);
  EXPECT_EQ(command_from_name("Enter", 0), PageCommand::none);
  EXPECT_EQ(command_from_name("F12", 0), PageCommand::none);
}

TEST(WebKeys, NamesThatAreNoKeysOfTheMachine) {
  // Near misses have to fail as well: numbers outside F1 to F12, and trailing characters as in F1x
  // or Enter with a space.
  for (const char* name : {"", "F", "F0", "F13", "F1x", "a", "Shift", "Meta", "Dead", "Unidentified", "Enter "})
    EXPECT_FALSE(console::web::key_from_name(name, 0)) << name;
}

}  // namespace
