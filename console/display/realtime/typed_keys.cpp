#include "typed_keys.h"

#include "console/cp437.h"

namespace console::realtime {

std::vector<KeyEvent> keys_from_utf8(std::string_view utf8) {
  std::vector<KeyEvent> out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > utf8.size()) {
      ++i;  // not UTF-8: dropped
      continue;
    }
    char32_t cp = len == 1 ? b : static_cast<char32_t>(b & (0x7F >> len));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<std::size_t>(len);
    if (auto k = key_from_character(cp)) out.push_back(*k);
  }
  return out;
}

std::optional<KeyEvent> key_from_character(char32_t cp) {
  // Control characters come from their own keys, not as text.
  if (cp < 32 || cp == 0x7F || !cp437::has(cp)) return std::nullopt;
  const std::uint8_t code = cp437::from_unicode(cp);
  if (code < 32) return std::nullopt;  // the code page's pictures of control codes
  return KeyEvent{code, 0};
}

}  // namespace console::realtime
