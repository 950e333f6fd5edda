// The keyboard's keys that type no character, as every display types them
// and as the key script names them.
#include <gtest/gtest.h>

#include "shared/pc_keys.h"

namespace {

using namespace console::shared;

// The BIOS's extended codes: the function keys alone and with Shift, Ctrl
// and Alt; Alt wins over Ctrl, Ctrl over Shift.
TEST(PcKeys, FunctionKeysWithEachModifier) {
  for (int n = 1; n <= 10; ++n) {
    const PcKey f = *function_key(n);
    const struct {
      int modifiers;
      int scan;
    } cases[] = {{0, 58 + n},           {kShift, 83 + n},         {kCtrl, 93 + n},
                 {kAlt, 103 + n},       {kShift | kCtrl, 93 + n}, {kCtrl | kAlt, 103 + n}};
    for (const auto& c : cases) {
      const auto k = typed_key(f, c.modifiers);
      ASSERT_TRUE(k);
      EXPECT_EQ(k->code, 0) << "F" << n;
      EXPECT_EQ(k->scan, c.scan) << "F" << n << " with " << c.modifiers;
    }
  }
  EXPECT_FALSE(function_key(0));
  EXPECT_FALSE(function_key(11));
}

TEST(PcKeys, OtherKeysAsTheDisplaysTypeThem) {
  const struct {
    PcKey key;
    int modifiers;
    int code, scan;  // -1: no key
  } cases[] = {
      {PcKey::enter, 0, 13, 0},        {PcKey::enter, kShift | kCtrl, 13, 0}, {PcKey::enter, kAlt, -1, -1},
      {PcKey::escape, kAlt, 27, 0},    {PcKey::backspace, kCtrl, 8, 0},       {PcKey::tab, 0, 9, 0},
      {PcKey::tab, kShift, 0, 15},     {PcKey::tab, kShift | kAlt, 0, 15},    {PcKey::up, kCtrl, 0, 72},
      {PcKey::down, kShift, 0, 80},    {PcKey::left, 0, 0, 75},               {PcKey::left, kCtrl, 0, 115},
      {PcKey::left, kAlt, 0, 75},      {PcKey::right, kCtrl | kShift, 0, 116}, {PcKey::home, kCtrl, 0, 119},
      {PcKey::end, 0, 0, 79},          {PcKey::end, kCtrl, 0, 117},           {PcKey::page_up, kCtrl, 0, 132},
      {PcKey::page_down, 0, 0, 81},    {PcKey::page_down, kCtrl, 0, 118},     {PcKey::insert, kCtrl, 0, 82},
      {PcKey::del, 0, 0, 83},
  };
  for (const auto& c : cases) {
    const auto k = typed_key(c.key, c.modifiers);
    const int key = static_cast<int>(c.key);
    if (c.code < 0) {
      EXPECT_FALSE(k) << key;
      continue;
    }
    ASSERT_TRUE(k) << key;
    EXPECT_EQ(k->code, c.code) << key << " with " << c.modifiers;
    EXPECT_EQ(k->scan, c.scan) << key << " with " << c.modifiers;
  }
}

// The script's keys carry the BIOS's scan code also for a character.
TEST(PcKeys, ScriptNames) {
  const struct {
    const char* name;
    int code, scan;  // -1: no key
  } cases[] = {
      {"Enter", 13, 28}, {"Esc", 27, 1},   {"Space", 32, 57},  {"Backspace", 8, 14}, {"Tab", 9, 15},
      {"Up", 0, 72},     {"Down", 0, 80},  {"Left", 0, 75},    {"Right", 0, 77},     {"Home", 0, 71},
      {"End", 0, 79},    {"PgUp", 0, 73},  {"PgDn", 0, 81},    {"Ins", 0, 82},       {"Del", 0, 83},
      {"F1", 0, 59},     {"F10", 0, 68},   {"Alt+F10", 0, 113}, {"Escape", -1, -1},  {"enter", -1, -1},
      {"F11", -1, -1},   {"Alt+F1", -1, -1}, {"", -1, -1},
  };
  for (const auto& c : cases) {
    const auto k = script_key(c.name);
    if (c.code < 0) {
      EXPECT_FALSE(k) << c.name;
      continue;
    }
    ASSERT_TRUE(k) << c.name;
    EXPECT_EQ(k->code, c.code) << c.name;
    EXPECT_EQ(k->scan, c.scan) << c.name;
    // And back: the name the script writes for the key.
    EXPECT_EQ(script_name(*k), std::optional<std::string_view>(c.name));
  }
  // A character by its code alone, as a program reads it.
  EXPECT_EQ(script_name(console::Key{13, 0}), std::optional<std::string_view>("Enter"));
  EXPECT_EQ(script_name(console::Key{0, 28}), std::nullopt);
  EXPECT_EQ(script_name(console::Key{65, 0}), std::nullopt);
  EXPECT_EQ(script_name(console::Key{0, 84}), std::nullopt);
}

}  // namespace
