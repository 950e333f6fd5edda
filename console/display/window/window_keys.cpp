/*
 * Translates SDL key presses and typed text into the machine's keys, and picks out the presses
 * that are commands to the window itself. key_from_press() finds a PcKey through pc_key(), and
 * shared::typed_key combines it with the modifiers. Printable keys have no entry in the tables and
 * come through keys_from_text() instead, so one press is not typed twice. The window monitor asks
 * command_from_press() first and passes on only the presses that give none.
 */
#include "window_keys.h"

#include "shared/pc_keys.h"
#include "shared/typed_keys.h"

namespace console::window {

namespace {

using shared::PcKey;

struct SdlKey {
  SDL_Keycode sym;
  PcKey key;
};

constexpr SdlKey kSdlKeys[] = {
    {SDLK_RETURN, PcKey::enter}, {SDLK_KP_ENTER, PcKey::enter},  {SDLK_ESCAPE, PcKey::escape},
    {SDLK_BACKSPACE, PcKey::backspace}, {SDLK_TAB, PcKey::tab},  {SDLK_UP, PcKey::up},
    {SDLK_DOWN, PcKey::down},    {SDLK_LEFT, PcKey::left},       {SDLK_RIGHT, PcKey::right},
    {SDLK_HOME, PcKey::home},    {SDLK_END, PcKey::end},         {SDLK_PAGEUP, PcKey::page_up},
    {SDLK_PAGEDOWN, PcKey::page_down}, {SDLK_INSERT, PcKey::insert}, {SDLK_DELETE, PcKey::del},
};

// The keypad with Num Lock off is the cursor pad, as on the 83-key keyboard.
constexpr SdlKey kKeypad[] = {
    {SDLK_KP_8, PcKey::up},      {SDLK_KP_2, PcKey::down},      {SDLK_KP_4, PcKey::left},
    {SDLK_KP_6, PcKey::right},   {SDLK_KP_7, PcKey::home},      {SDLK_KP_1, PcKey::end},
    {SDLK_KP_9, PcKey::page_up}, {SDLK_KP_3, PcKey::page_down}, {SDLK_KP_0, PcKey::insert},
    {SDLK_KP_PERIOD, PcKey::del},
};

std::optional<PcKey> pc_key(SDL_Keycode sym, Uint16 mod) {
  // SDL numbers these keys in sequence, so SDLK_F3 is two past SDLK_F1 and gives 3.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return shared::function_key(static_cast<int>(sym - SDLK_F1) + 1);
  for (const SdlKey& k : kSdlKeys)
    if (k.sym == sym) return k.key;
  // With Num Lock on, the keypad's digits arrive as text; matching them here too would also move
  // the cursor.
  if (!(mod & KMOD_NUM))
    for (const SdlKey& k : kKeypad)
      if (k.sym == sym) return k.key;
  return std::nullopt;
}

// Each SDL mask covers the left and the right key, so either one sets the shared bit.
int modifiers(Uint16 mod) {
  return (mod & KMOD_SHIFT ? shared::kShift : 0) | (mod & KMOD_CTRL ? shared::kCtrl : 0) |
         (mod & KMOD_ALT ? shared::kAlt : 0);
}

}  // namespace

std::optional<Key> key_from_press(SDL_Keycode sym, Uint16 mod) {
  const std::optional<PcKey> key = pc_key(sym, mod);
  if (!key) return std::nullopt;
  return shared::typed_key(*key, modifiers(mod));
}

std::vector<Key> keys_from_text(std::string_view utf8) { return shared::keys_from_utf8(utf8); }

WindowCommand command_from_press(SDL_Keycode sym, Uint16 mod) {
  if (sym == SDLK_F11) return WindowCommand::fullscreen;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) return WindowCommand::fullscreen;
  if (sym == SDLK_F12) return WindowCommand::screenshot;
  return WindowCommand::none;
}

}  // namespace console::window
