#include "terminal_keys.h"

#include <curses.h>

#include "../realtime/typed_keys.h"

namespace console::terminal {

namespace {
TerminalKey key(int code, int scan) {
  return TerminalKey{TerminalKey::Kind::key, KeyEvent{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(scan)}};
}
TerminalKey ext(int scan) { return key(0, scan); }
}  // namespace

TerminalKey key_from_curses(int code, bool alt) {
  // Terminals number the function keys with modifiers on: F13-F24 Shift,
  // F25-F36 Ctrl, F49-F60 Alt (the xterm convention curses follows).
  if (code >= KEY_F(1) && code <= KEY_F(63)) {
    const int n = code - KEY_F(0);
    const int base = (n - 1) % 12 + 1, group = (n - 1) / 12;
    if (base > 10) return {};  // F11 and F12 were not on the keyboard
    int first = 59;            // plain F1
    if (alt || group == 4) first = 104;
    else if (group == 1) first = 84;
    else if (group == 2) first = 94;
    else if (group != 0) return {};
    return ext(first + base - 1);
  }
  switch (code) {
    case KEY_UP: return ext(72);
    case KEY_DOWN: return ext(80);
    case KEY_LEFT: return ext(75);
    case KEY_RIGHT: return ext(77);
    case KEY_HOME:
    case KEY_A1: return ext(71);
    case KEY_END:
    case KEY_C1: return ext(79);
    case KEY_PPAGE:
    case KEY_A3: return ext(73);
    case KEY_NPAGE:
    case KEY_C3: return ext(81);
    case KEY_IC: return ext(82);
    case KEY_DC: return ext(83);
    case KEY_BTAB: return ext(15);
    case KEY_ENTER: return key(13, 0);
    case KEY_BACKSPACE: return key(8, 0);
    default: return {};
  }
}

TerminalKey key_from_char(char32_t ch) {
  switch (ch) {
    case U'\r':
    case U'\n': return key(13, 0);
    case 27: return key(27, 0);
    case 8:
    case 127: return key(8, 0);
    case U'\t': return key(9, 0);
    case 3: return TerminalKey{TerminalKey::Kind::switch_off, {}};  // Ctrl+C
    default: break;
  }
  if (auto k = realtime::key_from_character(ch)) return TerminalKey{TerminalKey::Kind::key, *k};
  return {};
}

void keys_of_read(TerminalRead read, const std::function<TerminalRead()>& next,
                  const std::function<void(const TerminalKey&)>& emit) {
  // A run of Escs is taken one after the other, not by going deeper.
  for (;;) {
    if (read.result == KEY_CODE_YES) {
      emit(key_from_curses(static_cast<int>(read.code), false));
      return;
    }
    if (read.code != 27) {
      emit(key_from_char(static_cast<char32_t>(read.code)));
      return;
    }
    const TerminalRead after = next();
    if (after.result == KEY_CODE_YES) {
      const TerminalKey alt = key_from_curses(static_cast<int>(after.code), true);
      if (alt.kind == TerminalKey::Kind::key && after.code >= static_cast<std::uint32_t>(KEY_F(1)) &&
          after.code <= static_cast<std::uint32_t>(KEY_F(10))) {
        emit(alt);
        return;
      }
    }
    emit(key(27, 0));
    if (after.result == ERR) return;
    read = after;
  }
}

}  // namespace console::terminal
