/*
 * Converts text between UTF-8 and the one-byte code page 437, and measures, cuts and repeats UTF-8
 * strings. kUnicode, built at compile time, gives the character of a code; reverse_table turns it
 * round on first use and adds look-alikes. from_utf8 goes through decode_utf8 and from_unicode,
 * to_utf8 through kUnicode and append_utf8. A character without a code becomes '?', so a round
 * trip can lose text.
 */
#include "console/cp437.h"

#include <array>
#include <unordered_map>

namespace console::cp437 {
namespace {

// Our table of the code page: the graphic symbols of 0x01-0x1F and 0x7F, the
// accented letters, box drawing and the Greek and mathematical signs.
constexpr std::array<char32_t, 256> kUnicode = [] {
  // Codes 32 to 126 equal ASCII, so only the two ends need lists. high[i] belongs to code 128 + i:
  // high[2], U+00E9, is code 0x82.
  std::array<char32_t, 256> t{};
  constexpr char32_t low[32] = {
      0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  constexpr char32_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
      0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
      0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
      0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
      0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
      0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
      0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  for (int i = 0; i < 32; ++i) t[i] = low[i];
  for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
  t[127] = 0x2302;
  for (int i = 0; i < 128; ++i) t[128 + i] = high[i];
  return t;
}();

const std::unordered_map<char32_t, std::uint8_t>& reverse_table() {
  static const auto table = [] {
    std::unordered_map<char32_t, std::uint8_t> m;
    // Counting down lets the lowest code win should a character stand in the table twice, as later
    // assignments overwrite earlier ones.
    for (int i = 255; i >= 0; --i) m[kUnicode[i]] = static_cast<std::uint8_t>(i);
    // Common look-alikes typed on modern keyboards.
    m[U'\u03B2'] = 0xE1;  // beta as sharp s
    m[U'\u2211'] = 0xE4;
    m[U'\u2126'] = 0xEA;
    m[U'\u00D8'] = 0xED;
    m[U'\u2205'] = 0xED;
    m[U'\u220A'] = 0xEE;
    m[U'\u2208'] = 0xEE;
    return m;
  }();
  return table;
}

}  // namespace

// Needs i < s.size(). Moves i past the character, or by one byte with U+FFFD when the sequence is
// broken, so a caller's loop always advances.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four bytes.
  // C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t ch = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is consumed here, so the byte that broke the sequence is decoded afresh:
    // C3 41 yields U+FFFD and then 'A'.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  i += len;
  return ch;
}

char32_t to_unicode(std::uint8_t code) { return kUnicode[code]; }

// Look-alikes count too: U+03B2 is found although to_unicode never returns it.
bool has(char32_t ch) { return reverse_table().count(ch) != 0; }

std::uint8_t from_unicode(char32_t ch) {
  if (ch < 0x80 && ch >= 0x20 && ch != 0x7F) return static_cast<std::uint8_t>(ch);
  auto& t = reverse_table();
  auto it = t.find(ch);
  return it == t.end() ? static_cast<std::uint8_t>('?') : it->second;
}

std::string from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    // ASCII bytes go round from_unicode, which would turn a line feed or tab into '?': the table
    // holds graphic symbols at those codes.
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
    } else {
      out.push_back(static_cast<char>(from_unicode(decode_utf8(utf8, i))));
    }
  }
  return out;
}

void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    // U+2550 becomes E2 95 90: the top 4 bits, then two groups of 6.
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

std::string to_utf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    auto code = static_cast<std::uint8_t>(c);
    // Line ends and tabs in files stay what they are.
    if (code == '\r' || code == '\n' || code == '\t')
      out.push_back(c);
    else
      append_utf8(out, kUnicode[code]);
  }
  return out;
}

}  // namespace console::cp437

namespace console {

// Counts every byte but the continuation bytes (10xxxxxx), so two box-drawing characters of three
// bytes each have length 2.
std::size_t text_length(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Stops at the lead byte of character n + 1, so the last character kept is whole. An n beyond the
// length returns all the text.
std::string text_left(std::string_view utf8, std::size_t n) {
  std::size_t count = 0, i = 0;
  for (; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
  }
  return std::string(utf8.substr(0, i));
}

std::string repeat(std::string_view piece, int n) {
  std::string out;
  // A negative n must not reach the cast, which would make it a huge size; the result is then
  // empty.
  if (n > 0) out.reserve(piece.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

std::string blanks(int n) { return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' '); }

}  // namespace console
