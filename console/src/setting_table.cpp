/*
 * Describes the machine's settings in one table and checks values against it. A row is found by
 * its environment variable or its command-line option, and checked_setting then turns a value into
 * its normal form or throws std::invalid_argument. setting_from_environment joins the two steps
 * and supplies the row's fallback. Words, aliases and error messages all come from the same rows,
 * so a new word needs only its entry here and a reader that acts on it.
 */
#include "console/setting_table.h"

#include <cstdlib>
#include <stdexcept>

namespace console {

const std::vector<MachineSetting>& machine_settings() {
  using K = SettingKind;
  // Built on the first call and never changed, so the pointers given out by the lookups stay valid
  // while the program runs. An empty fallback leaves the choice to the reader of the setting. A
  // word with a second string is an alias: "color" is accepted and returned as "colour".
  static const std::vector<MachineSetting> table = {
      {"TR5_DISPLAY", "--display", "window|terminal|headless", K::words,
       {{"window"}, {"terminal"}, {"headless"}}, "", "terminal",
       "how the machine is shown (default: a window in a graphical\n"
       "session, else this terminal, else headless)"},
      {"TR5_MEMORY_KB", "--memory", "KB", K::kilobytes, {}, "640", "256",
       "base memory the BIOS reports, 0 to 65535 (default 640)"},
      {"TR5_ADAPTER", "--adapter", "colour|mono", K::words, {{"colour"}, {"mono"}, {"color", "colour"}}, "colour", "mono",
       "the display adapter the machine starts with (default colour)"},
      {"TR5_PRINTER", "--printer", "FILE|off", K::file, {{"off"}}, "", "letter.txt",
       "the file the printer writes to (default stampante.txt in the\n"
       "disk folder), or off: the printer is not ready"},
      {"TR5_PRINTER_ENCODING", "--printer-encoding", "utf8|cp437", K::words,
       {{"utf8"}, {"cp437"}, {"utf-8", "utf8"}}, "utf8", "cp437",
       "how the printer file is written: utf8 (default) opens right in\n"
       "any editor, cp437 keeps the printer's own bytes"},
      {"TR5_SOUND", "--sound", "on|off", K::words, {{"on"}, {"off"}}, "", "off",
       "the speaker's sound (default on; off on the terminal display\n"
       "over SSH, where it would play on the far machine)"},
      {"TR5_TERMINAL_CELLS", "", "auto|quadrant|sextant|braille", K::words,
       {{"auto"}, {"quadrant"}, {"sextant"}, {"braille"}}, "auto", "sextant",
       "terminal: graphics in quadrant, sextant or braille\n"
       "characters (default auto: sextants where the\n"
       "terminal draws them itself)"},
      {"TR5_KEYS", "--keys", "FILE", K::text, {}, "", "script.txt",
       "a key script to play: headless as a test; in the window or the\n"
       "terminal at its own pace, the keyboard back when it ends or\n"
       "after Esc twice"},
      {"TR5_RECORD", "--record", "FILE", K::file, {}, "", "session.txt",
       "write what is typed to FILE as a key script, pauses and all"},
      {"TR5_SPEAK", "--speak", "", K::flag, {{"1"}, {"0"}}, "0", "1",
       "say in Italian what changes on the screen after each key\n"
       "(speech-dispatcher); headless: each snapshot's \"speech\""},
      {"TR5_SNAPSHOTS", "", "DIR", K::text, {}, "", "shots", "headless: the folder for snapshots (default: here)"},
      {"TR5_SOUND_LOG", "", "FILE", K::text, {}, "", "tones.txt", "append every tone as a \"frequency ticks\" line"},
  };
  return table;
}

const MachineSetting* setting_of_variable(std::string_view variable) {
  for (const MachineSetting& s : machine_settings())
    if (variable == s.variable) return &s;
  return nullptr;
}

// Rows with an empty option can be set only by their variable; they are passed over, so an empty
// argument finds no row.
const MachineSetting* setting_of_option(std::string_view option) {
  for (const MachineSetting& s : machine_settings())
    if (*s.option && option == s.option) return &s;
  return nullptr;
}

namespace {

// "a, b or c": the documented words, aliases left out.
std::string word_list(const MachineSetting& setting) {
  // Aliases are dropped before joining, because the place of " or " depends on how many words
  // remain: three give "window, terminal or headless", two give "colour or mono".
  std::vector<std::string> words;
  for (const SettingWord& w : setting.words)
    if (!w.means) words.emplace_back(w.word);
  std::string list;
  for (std::size_t i = 0; i < words.size(); ++i)
    list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return list;
}

// The match is exact, so "Window" is refused where "window" is accepted.
const SettingWord* word_of(const MachineSetting& setting, const std::string& value) {
  for (const SettingWord& w : setting.words)
    if (value == w.word) return &w;
  return nullptr;
}

bool kilobytes(const std::string& value) {
  // The tests run in this order for a reason: at most five digits, and nothing but digits, keep
  // std::stol from throwing or overflowing. A sign or a space is refused, and 65536 fails the last
  // test.
  return !value.empty() && value.size() <= 5 && value.find_first_not_of("0123456789") == std::string::npos &&
         std::stol(value) <= 65535;
}

}  // namespace

// The name is only for the message, so the same check can speak of an option or of a variable.
std::string checked_setting(const MachineSetting& setting, std::string_view name, const std::string& value) {
  const auto refuse = [&](const std::string& rule) {
    throw std::invalid_argument(std::string(name) + " must be " + rule + ", not '" + value + "'");
  };
  switch (setting.kind) {
    case SettingKind::words:
    case SettingKind::flag:
      if (const SettingWord* w = word_of(setting, value)) return w->means ? w->means : w->word;
      refuse(word_list(setting));
      break;
    case SettingKind::kilobytes:
      if (!kilobytes(value)) refuse("a number of kilobytes from 0 to 65535");
      // Writing the number again removes leading zeros: "0640" becomes "640".
      return std::to_string(std::stol(value));
    case SettingKind::file:
      if (value.empty()) refuse(setting.words.empty() ? "a file name" : "a file name or " + word_list(setting));
      return value;
    case SettingKind::text:
      return value;
  }
  return value;
}

// A variable set to nothing counts as unset. The fallback is returned unchecked, so it must
// already be in normal form; a variable without a row gives an empty string.
std::string setting_from_environment(const char* variable) {
  const MachineSetting* setting = setting_of_variable(variable);
  const char* value = std::getenv(variable);
  if (!setting) return {};
  if (!value || !*value) return setting->fallback;
  return checked_setting(*setting, variable, value);
}

}  // namespace console
