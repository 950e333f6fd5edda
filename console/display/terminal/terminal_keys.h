#pragma once
// Keys read from the terminal (curses key codes and typed characters) as
// BIOS codes, the same as the window gives.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/state.h"

namespace console::terminal {

struct TerminalKey {
  enum class Kind { none, key, switch_off, suspend } kind = Kind::none;
  Key key{};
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

// What the wait for the start-up answers read besides them: keys typed
// during the wait, which come before anything read later, and an answer
// the wait cut short, finished by the reads that follow it however late
// they come, and dropped.
class StartupInput {
 public:
  explicit StartupInput(std::string_view read_during_wait);
  // The keys typed during the wait, in order (once curses has started: a
  // key's sequence is told by the terminal's description).
  std::vector<TerminalKey> typed_keys() const;
  // Whether curses' read `r` is the rest of the answer begun during the wait.
  bool swallows(TerminalRead r);

 private:
  std::string typed_;
  std::vector<TerminalRead> begun_;  // after its Esc; empty once finished
  bool waiting_after_esc_ = false;   // the wait ended on an answer's Esc
};

}  // namespace console::terminal
