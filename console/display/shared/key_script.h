#pragma once
// The key script of the headless display: one step a line.
#include <string>
#include <vector>

#include "console/state.h"

namespace console {

struct ScriptStep {
  enum class Kind { keys, typeahead, key, wait, snap };
  Kind kind = Kind::keys;
  std::string text;  // keys, typeahead: CP437 codes
  Key key{};    // key
  double seconds = 0;  // wait
  std::string name;    // snap
};

struct ScheduledSnap {
  std::string name;
  double at;  // virtual seconds after the start
};

struct KeyScript {
  std::vector<ScriptStep> steps;
  std::vector<ScheduledSnap> scheduled;
};

// Throws std::invalid_argument naming the line of a malformed step.
KeyScript parse_key_script(const std::string& text);

// Why the script's place kept in a machine state (the step, the character
// of a keys step, the scheduled snapshots done) does not fit this script,
// or empty when it does.
std::string validate_progress(const HeadlessProgress& progress, const KeyScript& script);

// A player's place in a script is the step, and the character of a keys
// step, kept in a machine state's progress.
// The next character of the keys step being typed: true with `key` set, or
// false when no keys step is being typed.
bool take_typed_key(HeadlessProgress& place, const KeyScript& script, Key& key);
// The next step, the place moved past it (a keys step with characters is
// then typed by take_typed_key), or nullptr when the script is used up.
const ScriptStep* take_step(HeadlessProgress& place, const KeyScript& script);

// The key of a `key NAME` step, or false for an unknown name.
bool key_by_name(const std::string& name, Key& key);

// The step that gives one key: `keys C` for a character that shows,
// else `key NAME`, `key code N` or `key ext N`.
std::string key_step(const Key& key);

}  // namespace console
