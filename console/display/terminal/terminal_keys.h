#pragma once
// Keys read from the terminal (curses key codes and typed characters) as
// BIOS codes, the same as the window gives.
#include <cstdint>
#include <functional>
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

// What one read of the terminal gave: curses' result (OK, KEY_CODE_YES or
// ERR for nothing) and the character or key code.
struct TerminalRead {
  int result;
  std::uint32_t code;
};
// The keys of one read, handed to `emit` in order. After an Esc, `next`
// reads what followed it at once: terminals send Alt+key as Esc and the key.
// The terminal's answers to the start-up questions (terminal_probe.h) that
// come after their wait are no keys: they are read whole and dropped.
void keys_of_read(TerminalRead read, const std::function<TerminalRead()>& next,
                  const std::function<void(const TerminalKey&)>& emit);

}  // namespace console::terminal
