#pragma once
// The host keyboard as the 1989 keyboard: SDL key presses to BIOS codes.
#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "console/state.h"

namespace console::window {

// A key press that types no text: Enter, Esc, the cursor keys, F1-F10 (with
// Shift, Ctrl or Alt), the keypad without Num Lock. Nothing for keys the
// 1989 keyboard did not have, and for printable keys (their text comes as
// text input).
std::optional<Key> key_from_press(SDL_Keycode sym, Uint16 mod);

// Typed text (any layout, AltGr and dead keys already composed) as CP437
// characters; characters the code page lacks are dropped.
std::vector<Key> keys_from_text(std::string_view utf8);

enum class WindowCommand { none, fullscreen, screenshot };
WindowCommand command_from_press(SDL_Keycode sym, Uint16 mod);

}  // namespace console::window
