#include "window_keys.h"

#include "shared/typed_keys.h"

namespace console::window {

namespace {
Key ch(int code) { return Key{static_cast<std::uint8_t>(code), 0}; }
Key ext(int scan) { return Key{0, static_cast<std::uint8_t>(scan)}; }

std::optional<Key> cursor_key(SDL_Keycode sym, bool ctrl) {
  switch (sym) {
    case SDLK_UP: return ext(72);
    case SDLK_DOWN: return ext(80);
    case SDLK_LEFT: return ext(ctrl ? 115 : 75);
    case SDLK_RIGHT: return ext(ctrl ? 116 : 77);
    case SDLK_HOME: return ext(ctrl ? 119 : 71);
    case SDLK_END: return ext(ctrl ? 117 : 79);
    case SDLK_PAGEUP: return ext(ctrl ? 132 : 73);
    case SDLK_PAGEDOWN: return ext(ctrl ? 118 : 81);
    case SDLK_INSERT: return ext(82);
    case SDLK_DELETE: return ext(83);
    default: return std::nullopt;
  }
}

// The keypad with Num Lock off is the cursor pad, as on the 83-key keyboard.
std::optional<Key> keypad_key(SDL_Keycode sym, bool ctrl) {
  switch (sym) {
    case SDLK_KP_8: return cursor_key(SDLK_UP, ctrl);
    case SDLK_KP_2: return cursor_key(SDLK_DOWN, ctrl);
    case SDLK_KP_4: return cursor_key(SDLK_LEFT, ctrl);
    case SDLK_KP_6: return cursor_key(SDLK_RIGHT, ctrl);
    case SDLK_KP_7: return cursor_key(SDLK_HOME, ctrl);
    case SDLK_KP_1: return cursor_key(SDLK_END, ctrl);
    case SDLK_KP_9: return cursor_key(SDLK_PAGEUP, ctrl);
    case SDLK_KP_3: return cursor_key(SDLK_PAGEDOWN, ctrl);
    case SDLK_KP_0: return cursor_key(SDLK_INSERT, ctrl);
    case SDLK_KP_PERIOD: return cursor_key(SDLK_DELETE, ctrl);
    default: return std::nullopt;
  }
}
}  // namespace

std::optional<Key> key_from_press(SDL_Keycode sym, Uint16 mod) {
  const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    const int n = static_cast<int>(sym - SDLK_F1);
    if (alt) return ext(104 + n);  // Alt+F10 is 113
    if (ctrl) return ext(94 + n);
    if (shift) return ext(84 + n);
    return ext(59 + n);
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return std::nullopt;  // Alt+Enter: full screen
      return ch(13);
    case SDLK_ESCAPE: return ch(27);
    case SDLK_BACKSPACE: return ch(8);
    case SDLK_TAB: return shift ? ext(15) : ch(9);
    default: break;
  }
  if (auto k = cursor_key(sym, ctrl)) return k;
  if (!(mod & KMOD_NUM))
    if (auto k = keypad_key(sym, ctrl)) return k;
  return std::nullopt;
}

std::vector<Key> keys_from_text(std::string_view utf8) { return shared::keys_from_utf8(utf8); }

WindowCommand command_from_press(SDL_Keycode sym, Uint16 mod) {
  if (sym == SDLK_F11) return WindowCommand::fullscreen;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) return WindowCommand::fullscreen;
  if (sym == SDLK_F12) return WindowCommand::screenshot;
  return WindowCommand::none;
}

}  // namespace console::window
