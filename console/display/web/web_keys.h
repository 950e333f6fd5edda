#pragma once
// The browser's keyboard as the 1989 keyboard, as the window display takes
// it: keys that type no text by their names (KeyboardEvent.key, the same on
// every layout), typed text as CP437 characters (shared/typed_keys.h).
#include <optional>
#include <string_view>

#include "console/state.h"

namespace console::web {

// `modifiers`: shared::KeyModifier bits (shared/pc_keys.h).
// Enter, Esc, Backspace, Tab, the cursor keys and F1-F10 (with Shift, Ctrl
// or Alt). The keypad without Num Lock comes named as the cursor keys.
// Nothing for keys the 1989 keyboard did not have.
std::optional<Key> key_from_name(std::string_view name, int modifiers);

enum class PageCommand { none, fullscreen };
// F11 and Alt+Enter switch full screen, as in the window.
PageCommand command_from_name(std::string_view name, int modifiers);

}  // namespace console::web
