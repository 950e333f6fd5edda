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
  enum class Kind { none, key, switch_off } kind = Kind::none;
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

// What the wait for the start-up answers read besides them. Keys typed
// during the wait go back to curses, to be read before anything newer; an
// answer that the wait cut short is finished by the reads that follow it,
// however late they come, and those are dropped (the typed keys wait for
// its end, as they came before any key typed after it).
class StartupInput {
 public:
  explicit StartupInput(std::string_view read_during_wait);
  // Once curses has started: the typed keys go back into its input, unless
  // an answer is still to be finished.
  void start();
  // Whether curses' read `r` is no key for the program now: part of the
  // answer begun during the wait, or put back behind the typed keys.
  bool swallows(TerminalRead r);
  const std::string& typed() const { return typed_; }

 private:
  void give_back_typed();
  std::string typed_;
  std::vector<TerminalRead> begun_;  // after its Esc; empty once finished
};

}  // namespace console::terminal
