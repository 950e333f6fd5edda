#pragma once
// The keys of the 1989 keyboard that type no character, and the BIOS key
// each gives with Shift, Ctrl or Alt held: one table for the window, the
// page, the terminal and the key script. Each display keeps only the table
// from its own events to these keys.
#include <optional>
#include <string_view>

#include "console/state.h"

namespace console::shared {

enum class PcKey {
  enter, escape, backspace, tab, space,
  up, down, left, right, home, end, page_up, page_down, insert, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
};

enum KeyModifier { kShift = 1, kCtrl = 2, kAlt = 4 };

// F1 to F10 by number; nothing for another.
std::optional<PcKey> function_key(int number);

// The key a display puts in the buffer for `key` pressed with `modifiers`
// (Alt first, then Ctrl, then Shift; one that changes nothing is ignored).
// Nothing for Alt+Enter, which switches full screen.
std::optional<Key> typed_key(PcKey key, int modifiers);

// The key script's keys by name ("Enter", "PgUp", "F1", "Alt+F10"...): the
// BIOS's whole word, with the scan code also of a character key.
std::optional<Key> script_key(std::string_view name);

// The name the key script gives `key`, if any: a character code by itself
// (Ctrl+M is Enter to a program), an extended key by its scan code.
std::optional<std::string_view> script_name(Key key);

}  // namespace console::shared
