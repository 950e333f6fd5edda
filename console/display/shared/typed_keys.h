#pragma once
// Typed characters as the keys of a CP437 keyboard.
#include <optional>
#include <string_view>
#include <vector>

#include "console/state.h"

namespace console::shared {

// One typed character as its CP437 key; nothing for control characters and
// for characters the code page lacks.
std::optional<Key> key_from_character(char32_t cp);
// The same for a UTF-8 text; bytes that are not UTF-8 are dropped.
std::vector<Key> keys_from_utf8(std::string_view utf8);

}  // namespace console::shared
