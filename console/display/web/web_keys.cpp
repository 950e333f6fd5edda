#include "web_keys.h"

namespace console::web {

namespace {

Key ch(int code) { return Key{static_cast<std::uint8_t>(code), 0}; }
Key ext(int scan) { return Key{0, static_cast<std::uint8_t>(scan)}; }

struct CursorKey {
  std::string_view name;
  int scan;
  int ctrl_scan;  // 0: the same with Ctrl
};

constexpr CursorKey kCursorKeys[] = {
    {"ArrowUp", 72, 0},   {"ArrowDown", 80, 0}, {"ArrowLeft", 75, 115}, {"ArrowRight", 77, 116},
    {"Home", 71, 119},    {"End", 79, 117},     {"PageUp", 73, 132},    {"PageDown", 81, 118},
    {"Insert", 82, 0},    {"Delete", 83, 0},
};

// "F1" to "F10": the number, else 0.
int function_key(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 10 ? n : 0;
}

}  // namespace

std::optional<Key> key_from_name(std::string_view name, int modifiers) {
  const bool shift = modifiers & kShift, ctrl = modifiers & kCtrl, alt = modifiers & kAlt;
  if (const int f = function_key(name)) {
    const int n = f - 1;
    if (alt) return ext(104 + n);  // Alt+F10 is 113
    if (ctrl) return ext(94 + n);
    if (shift) return ext(84 + n);
    return ext(59 + n);
  }
  if (name == "Enter") {
    if (alt) return std::nullopt;  // Alt+Enter: full screen
    return ch(13);
  }
  if (name == "Escape") return ch(27);
  if (name == "Backspace") return ch(8);
  if (name == "Tab") return shift ? ext(15) : ch(9);
  for (const CursorKey& k : kCursorKeys)
    if (name == k.name) return ext(ctrl && k.ctrl_scan ? k.ctrl_scan : k.scan);
  return std::nullopt;
}

PageCommand command_from_name(std::string_view name, int modifiers) {
  if (name == "F11") return PageCommand::fullscreen;
  if (name == "Enter" && (modifiers & kAlt)) return PageCommand::fullscreen;
  return PageCommand::none;
}

}  // namespace console::web
