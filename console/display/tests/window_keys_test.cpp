// The window's keyboard: SDL presses and typed text to BIOS codes.
#include <gtest/gtest.h>

#include "window/window_keys.h"

namespace {

using namespace console::window;

struct PressCase {
  SDL_Keycode sym;
  Uint16 mod;
  int code, scan;  // -1: no key
};

TEST(WindowKeys, PressesGiveBiosCodes) {
  const PressCase cases[] = {
      {SDLK_RETURN, 0, 13, 0},        {SDLK_KP_ENTER, 0, 13, 0},     {SDLK_ESCAPE, 0, 27, 0},
      {SDLK_BACKSPACE, 0, 8, 0},      {SDLK_TAB, 0, 9, 0},           {SDLK_TAB, KMOD_LSHIFT, 0, 15},
      {SDLK_UP, 0, 0, 72},            {SDLK_DOWN, 0, 0, 80},         {SDLK_LEFT, 0, 0, 75},
      {SDLK_RIGHT, 0, 0, 77},         {SDLK_HOME, 0, 0, 71},         {SDLK_END, 0, 0, 79},
      {SDLK_PAGEUP, 0, 0, 73},        {SDLK_PAGEDOWN, 0, 0, 81},     {SDLK_INSERT, 0, 0, 82},
      {SDLK_DELETE, 0, 0, 83},        {SDLK_F1, 0, 0, 59},           {SDLK_F10, 0, 0, 68},
      {SDLK_F10, KMOD_LALT, 0, 113},  {SDLK_F1, KMOD_LSHIFT, 0, 84}, {SDLK_F1, KMOD_LCTRL, 0, 94},
      {SDLK_KP_8, 0, 0, 72},          {SDLK_KP_2, 0, 0, 80},         {SDLK_KP_0, 0, 0, 82},
      {SDLK_KP_8, KMOD_NUM, -1, -1},  // with Num Lock the digit comes as text
      {SDLK_a, 0, -1, -1},            // letters come as text
      {SDLK_F11, 0, -1, -1},          {SDLK_F12, 0, -1, -1},
      {SDLK_LGUI, 0, -1, -1},         {SDLK_PRINTSCREEN, 0, -1, -1},
      {SDLK_RETURN, KMOD_LALT, -1, -1},
  };
  for (const auto& c : cases) {
    auto k = key_from_press(c.sym, c.mod);
    if (c.code < 0) {
      EXPECT_FALSE(k) << SDL_GetKeyName(c.sym);
      continue;
    }
    ASSERT_TRUE(k) << SDL_GetKeyName(c.sym);
    EXPECT_EQ(k->code, c.code) << SDL_GetKeyName(c.sym);
    EXPECT_EQ(k->scan, c.scan) << SDL_GetKeyName(c.sym);
  }
}

TEST(WindowKeys, TypedTextBecomesCp437) {
  const auto keys = keys_from_text("aZ8 è à ° ù?€\x01");
  std::vector<int> codes;
  for (auto k : keys) {
    EXPECT_EQ(k.scan, 0);
    codes.push_back(k.code);
  }
  // The euro sign has no code, the control character is dropped.
  EXPECT_EQ(codes, (std::vector<int>{'a', 'Z', '8', ' ', 138, ' ', 133, ' ', 248, ' ', 151, '?'}));
  // Bytes that are not UTF-8 are dropped; a lead byte without its
  // continuation does not swallow the character after it.
  codes.clear();
  for (auto k : keys_from_text("a\xff\xc3(b\xe8")) codes.push_back(k.code);
  EXPECT_EQ(codes, (std::vector<int>{'a', '(', 'b'}));
}

TEST(WindowKeys, WindowCommands) {
  EXPECT_EQ(command_from_press(SDLK_F11, 0), WindowCommand::fullscreen);
  EXPECT_EQ(command_from_press(SDLK_RETURN, KMOD_RALT), WindowCommand::fullscreen);
  EXPECT_EQ(command_from_press(SDLK_F12, 0), WindowCommand::screenshot);
  EXPECT_EQ(command_from_press(SDLK_RETURN, 0), WindowCommand::none);
}

}  // namespace
