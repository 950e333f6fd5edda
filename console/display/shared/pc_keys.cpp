/*
 * Answers from a single table what a non-character key types under its modifiers, and which key
 * and name a key script uses for it. Each row holds two views of a key: the script's, where
 * character keys carry a scan code too, and a display's, where they have none. Rows are indexed by
 * the key's enum value, so their order matters, and a compile-time check guards it.
 */
#include "pc_keys.h"

#include <cstddef>
#include <iterator>

#include "console/keyboard.h"

namespace console::shared {

namespace {

constexpr Key ch(int code, int scan = 0) { return Key{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(scan)}; }
// Code 0 marks an extended key, told apart by its scan code alone.
constexpr Key ext(int scan) { return Key{0, static_cast<std::uint8_t>(scan)}; }

// A modifier's key of {0, 0}: the same key as without it.
constexpr Key kSame{};

struct PcKeyRow {
  PcKey key;
  std::string_view script_name;  // empty: the script names it otherwise
  Key script;                    // as the key script gives it
  Key plain, shift, ctrl, alt;   // as a display types it
};

// The scan codes of the 83-key keyboard; the function keys with a modifier
// are the BIOS's 84-113.
constexpr PcKeyRow kPcKeys[] = {
    {PcKey::enter, "Enter", ch(keys::enter, 28), ch(keys::enter), kSame, kSame, kSame},
    {PcKey::escape, "Esc", ch(keys::escape, 1), ch(keys::escape), kSame, kSame, kSame},
    {PcKey::backspace, "Backspace", ch(keys::backspace, 14), ch(keys::backspace), kSame, kSame, kSame},
    {PcKey::tab, "Tab", ch(keys::tab, 15), ch(keys::tab), ext(15), kSame, kSame},
    {PcKey::space, "Space", ch(keys::space, 57), ch(keys::space), kSame, kSame, kSame},
    {PcKey::up, "Up", ext(keys::up), ext(keys::up), kSame, kSame, kSame},
    {PcKey::down, "Down", ext(keys::down), ext(keys::down), kSame, kSame, kSame},
    {PcKey::left, "Left", ext(keys::left), ext(keys::left), kSame, ext(115), kSame},
    {PcKey::right, "Right", ext(keys::right), ext(keys::right), kSame, ext(116), kSame},
    {PcKey::home, "Home", ext(71), ext(71), kSame, ext(119), kSame},
    {PcKey::end, "End", ext(79), ext(79), kSame, ext(117), kSame},
    {PcKey::page_up, "PgUp", ext(73), ext(73), kSame, ext(132), kSame},
    {PcKey::page_down, "PgDn", ext(81), ext(81), kSame, ext(118), kSame},
    {PcKey::insert, "Ins", ext(82), ext(82), kSame, kSame, kSame},
    {PcKey::del, "Del", ext(83), ext(83), kSame, kSame, kSame},
    {PcKey::f1, "F1", ext(59), ext(59), ext(84), ext(94), ext(104)},
    {PcKey::f2, "F2", ext(60), ext(60), ext(85), ext(95), ext(105)},
    {PcKey::f3, "F3", ext(61), ext(61), ext(86), ext(96), ext(106)},
    {PcKey::f4, "F4", ext(62), ext(62), ext(87), ext(97), ext(107)},
    {PcKey::f5, "F5", ext(63), ext(63), ext(88), ext(98), ext(108)},
    {PcKey::f6, "F6", ext(64), ext(64), ext(89), ext(99), ext(109)},
    {PcKey::f7, "F7", ext(65), ext(65), ext(90), ext(100), ext(110)},
    {PcKey::f8, "F8", ext(66), ext(66), ext(91), ext(101), ext(111)},
    {PcKey::f9, "F9", ext(67), ext(67), ext(92), ext(102), ext(112)},
    {PcKey::f10, "F10", ext(68), ext(68), ext(93), ext(103), ext(keys::alt_f10)},
};

// A key's row is found by its number.
constexpr bool rows_in_key_order() {
  for (std::size_t i = 0; i < std::size(kPcKeys); ++i)
    if (static_cast<std::size_t>(kPcKeys[i].key) != i) return false;
  // The length is checked against f10, so f10 has to stay the last enumerator for a missing row to
  // be noticed.
  return std::size(kPcKeys) == static_cast<std::size_t>(PcKey::f10) + 1;
}
static_assert(rows_in_key_order());

bool same(Key k) { return k.code == 0 && k.scan == 0; }

// The key must be one of the enumerators, since the index is not checked here.
const PcKeyRow& row_of(PcKey key) { return kPcKeys[static_cast<int>(key)]; }

}  // namespace

std::optional<PcKey> function_key(int number) {
  if (number < 1 || number > 10) return std::nullopt;
  // Relies on f1 to f10 being consecutive: 3 gives f1 + 2, which is f3.
  return static_cast<PcKey>(static_cast<int>(PcKey::f1) + number - 1);
}

std::optional<Key> typed_key(PcKey key, int modifiers) {
  const PcKeyRow& r = row_of(key);
  if (modifiers & kAlt) {
    if (key == PcKey::enter) return std::nullopt;  // Alt+Enter: full screen
    // A kSame falls through to the next modifier: Ctrl+Alt+Left has no Alt key of its own and
    // gives Ctrl's scan code 115, while Ctrl+Alt+F1 stops here with 104.
    if (!same(r.alt)) return r.alt;
  }
  if ((modifiers & kCtrl) && !same(r.ctrl)) return r.ctrl;
  if ((modifiers & kShift) && !same(r.shift)) return r.shift;
  return r.plain;
}

std::optional<Key> script_key(std::string_view name) {
  // Matched apart from the rows, whose script column holds F10 only without a modifier.
  if (name == "Alt+F10") return row_of(PcKey::f10).alt;
  for (const PcKeyRow& r : kPcKeys)
    if (name == r.script_name) return r.script;
  return std::nullopt;
}

std::optional<std::string_view> script_name(Key key) {
  const Key alt_f10 = row_of(PcKey::f10).alt;
  if (key.code == 0 && key.scan == alt_f10.scan) return "Alt+F10";
  // A nonzero code decides alone, so a display's Enter with scan code 0 still matches the row's
  // 28. With code 0 the scan codes must agree too, or the first extended row would match other
  // extended keys.
  for (const PcKeyRow& r : kPcKeys)
    if (r.script.code == key.code && (key.code != 0 || r.script.scan == key.scan)) return r.script_name;
  return std::nullopt;
}

}  // namespace console::shared
