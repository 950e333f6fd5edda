// The page's keyboard gives what the window's gives, key by key and with
// every modifier: the browser names the keys, SDL numbers them.
#include <gtest/gtest.h>

#include "web/web_keys.h"
#include "window/window_keys.h"

namespace {

struct SameKey {
  const char* name;  // KeyboardEvent.key
  SDL_Keycode sym;
};

constexpr SameKey kKeys[] = {
    {"Enter", SDLK_RETURN},   {"Escape", SDLK_ESCAPE},     {"Backspace", SDLK_BACKSPACE}, {"Tab", SDLK_TAB},
    {"ArrowUp", SDLK_UP},     {"ArrowDown", SDLK_DOWN},    {"ArrowLeft", SDLK_LEFT},      {"ArrowRight", SDLK_RIGHT},
    {"Home", SDLK_HOME},      {"End", SDLK_END},           {"PageUp", SDLK_PAGEUP},       {"PageDown", SDLK_PAGEDOWN},
    {"Insert", SDLK_INSERT},  {"Delete", SDLK_DELETE},     {"F1", SDLK_F1},               {"F2", SDLK_F2},
    {"F5", SDLK_F5},          {"F9", SDLK_F9},             {"F10", SDLK_F10},             {"F11", SDLK_F11},
    {"F12", SDLK_F12},        {"PrintScreen", SDLK_PRINTSCREEN},
};

struct SameModifier {
  int web;
  Uint16 sdl;
};

constexpr SameModifier kModifiers[] = {
    {0, KMOD_NONE}, {console::web::kShift, KMOD_LSHIFT}, {console::web::kCtrl, KMOD_LCTRL}, {console::web::kAlt, KMOD_LALT},
    {console::web::kShift | console::web::kCtrl, KMOD_LSHIFT | KMOD_LCTRL},
};

TEST(WebKeys, EveryKeyAsTheWindowGivesIt) {
  for (const SameKey& k : kKeys)
    for (const SameModifier& m : kModifiers) {
      const auto web = console::web::key_from_name(k.name, m.web);
      const auto window = console::window::key_from_press(k.sym, m.sdl);
      ASSERT_EQ(web.has_value(), window.has_value()) << k.name << " with " << m.web;
      if (!web) continue;
      EXPECT_EQ(web->code, window->code) << k.name << " with " << m.web;
      EXPECT_EQ(web->scan, window->scan) << k.name << " with " << m.web;
      const bool web_full = console::web::command_from_name(k.name, m.web) == console::web::PageCommand::fullscreen;
      const bool window_full = console::window::command_from_press(k.sym, m.sdl) == console::window::WindowCommand::fullscreen;
      EXPECT_EQ(web_full, window_full) << k.name << " with " << m.web;
    }
}

TEST(WebKeys, NamesThatAreNoKeysOfTheMachine) {
  for (const char* name : {"", "F", "F0", "F13", "F1x", "a", "Shift", "Meta", "Dead", "Unidentified", "Enter "})
    EXPECT_FALSE(console::web::key_from_name(name, 0)) << name;
}

}  // namespace
