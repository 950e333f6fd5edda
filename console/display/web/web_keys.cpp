/*
 * Turns a browser key name and its modifier bits into a machine key or a page command, keeping no
 * state. key_from_name() finds the name as a PcKey, function keys first and then the table, and
 * leaves the modifiers to shared::typed_key. command_from_name() is a separate test, and Enter
 * with Alt is known to both, so a caller that wants it as a command alone has to ask for the
 * command first.
 */
#include "web_keys.h"

#include "shared/pc_keys.h"

namespace console::web {

namespace {

using shared::PcKey;

struct NamedKey {
  std::string_view name;
  PcKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", PcKey::enter},    {"Escape", PcKey::escape}, {"Backspace", PcKey::backspace},
    {"Tab", PcKey::tab},        {"ArrowUp", PcKey::up},    {"ArrowDown", PcKey::down},
    {"ArrowLeft", PcKey::left}, {"ArrowRight", PcKey::right}, {"Home", PcKey::home},
    {"End", PcKey::end},        {"PageUp", PcKey::page_up}, {"PageDown", PcKey::page_down},
    {"Insert", PcKey::insert},  {"Delete", PcKey::del},
};

// "F1" to "F10": the number, else 0.
int function_number(std::string_view name) {
  // At most two digits can follow the F: "F10" gives 10, and "F12" gives 12, which is left to
  // shared::function_key to judge.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::optional<PcKey> pc_key(std::string_view name) {
  if (auto f = shared::function_key(function_number(name))) return f;
  for (const NamedKey& k : kNamedKeys)
    if (name == k.name) return k.key;
  return std::nullopt;
}

}  // namespace

std::optional<Key> key_from_name(std::string_view name, int modifiers) {
  const std::optional<PcKey> key = pc_key(name);
  if (!key) return std::nullopt;
  return shared::typed_key(*key, modifiers);
}

PageCommand command_from_name(std::string_view name, int modifiers) {
  if (name == "F11") return PageCommand::fullscreen;
  if (name == "Enter" && (modifiers & shared::kAlt)) return PageCommand::fullscreen;
  return PageCommand::none;
}

}  // namespace console::web
