#pragma once
// Keys read from the terminal (curses key codes and typed characters) as
// BIOS codes, the same as the window gives.
#include <optional>

#include "console/state.h"

namespace console::terminal {

struct TerminalKey {
  enum class Kind { none, key, switch_off } kind = Kind::none;
  KeyEvent key{};
};

// A curses function-key code (KEY_UP, KEY_F(n), ...). `alt`: the key came
// right after an Esc, as terminals send Alt+key.
TerminalKey key_from_curses(int code, bool alt);
// A typed character (wide character from the terminal's UTF-8).
TerminalKey key_from_char(char32_t ch);

}  // namespace console::terminal
