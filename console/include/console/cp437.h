#pragma once
// Code page 437: screen cells, keys and file contents are CP437 bytes; texts in
// the code are UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace console::cp437 {

// Unicode code point shown for a CP437 code (0 shows as U+0000).
char32_t to_unicode(std::uint8_t code);

// CP437 code of a code point, or '?' when the code page has none.
std::uint8_t from_unicode(char32_t ch);
bool has(char32_t ch);

// Whole texts. Invalid UTF-8 bytes become '?'.
std::string from_utf8(std::string_view utf8);
std::string to_utf8(std::string_view cp437);

// The code point of the UTF-8 sequence at `i`, which moves past it; an
// invalid byte gives U+FFFD and moves on by one.
char32_t decode_utf8(std::string_view utf8, std::size_t& i);

// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t ch);

}  // namespace console::cp437

namespace console {
// Number of characters (not bytes) of a UTF-8 text, as the screen counts them.
std::size_t text_length(std::string_view utf8);
// The first n characters of a UTF-8 text.
std::string text_left(std::string_view utf8, std::size_t n);
// `n` copies of a text, and `n` blanks (nothing when n is 0 or less).
std::string repeat(std::string_view piece, int n);
std::string blanks(int n);
}  // namespace console
