#include "typed_keys.h"

#include "console/cp437.h"

namespace console::shared {

std::vector<Key> keys_from_utf8(std::string_view utf8) {
  std::vector<Key> out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Bytes that are not UTF-8 come out as U+FFFD, which no key gives.
    if (auto k = key_from_character(cp437::decode_utf8(utf8, i))) out.push_back(*k);
  }
  return out;
}

std::optional<Key> key_from_character(char32_t cp) {
  // Control characters come from their own keys, not as text.
  if (cp < 32 || cp == 0x7F || !cp437::has(cp)) return std::nullopt;
  const std::uint8_t code = cp437::from_unicode(cp);
  if (code < 32) return std::nullopt;  // the code page's pictures of control codes
  return Key{code, 0};
}

}  // namespace console::shared
