#pragma once
// The machine settings, one row each: what the environment, tr5's options
// and tr5 --help read, and what the manual and docs/usage.md are checked
// against. A new setting is a row here plus its reading in settings.cpp.
#include <string>
#include <string_view>
#include <vector>

namespace console {

// What a setting's value is, for its check.
enum class SettingKind {
  words,      // one of `words`
  kilobytes,  // a whole number from 0 to 65535
  file,       // a file name, or a word of `words` (off)
  text,       // any text (a file the headless display reads or writes)
  flag,       // 1 or 0; the option alone sets 1
};

// A word a setting takes; `means` names the documented word an alias spells.
struct SettingWord {
  const char* word;
  const char* means = nullptr;
};

struct MachineSetting {
  const char* variable;  // TR5_ADAPTER
  const char* option;    // --adapter, or empty where only the environment sets it
  const char* value;     // how --help names the value: colour|mono, KB, FILE|off (none for a flag)
  SettingKind kind;
  std::vector<SettingWord> words;
  const char* fallback;  // the value when unset; empty where the machine works it out
  const char* example;   // a value the help shows in TR5_ADAPTER=mono
  // What --help says, one line per '\n': beside the option, or beside the
  // variable where there is no option.
  const char* help;
};

// Every machine setting, in the order --help lists them.
const std::vector<MachineSetting>& machine_settings();

// The row of `variable` or of `option`; nullptr where there is none.
const MachineSetting* setting_of_variable(std::string_view variable);
const MachineSetting* setting_of_option(std::string_view option);

// The value as the machine takes it (an alias becomes its documented word),
// or std::invalid_argument saying "NAME must be ..., not 'VALUE'": one rule
// for the environment and the options, `name` being what the user wrote.
std::string checked_setting(const MachineSetting& setting, std::string_view name, const std::string& value);

// The variable's value, checked; the setting's fallback where it is not set.
std::string setting_from_environment(const char* variable);

}  // namespace console
