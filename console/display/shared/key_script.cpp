/*
 * Parses script text into steps and clock-scheduled snapshots, turns keys into script steps and
 * back, and moves a player's place through the steps. Parsing goes line by line through a table of
 * step words, whose functions append to the script or throw a refusal that gains its line number
 * at the top. A player drains take_typed_key before each take_step, or the rest of a keys step is
 * skipped. The place is a set of indices kept outside the script, so it has meaning just for the
 * script it was made with, which validate_progress checks.
 */
#include "key_script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "console/cp437.h"
#include "pc_keys.h"

namespace console {
namespace {

// The first character may not be a dot and a slash is refused anywhere: "a.b" passes, ".a" and
// "a/b" do not.
bool valid_snap_name(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

// The whole string must be used up: "1.5" passes, "1.5s" stops at the s and fails. strtod also
// reads "inf" and "nan", which isfinite refuses. `out` may be overwritten even when the result is
// false.
bool parse_number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out) && out >= 0;
}

// Returns -1 for a refusal, so `lo` must not be negative. Three digits at most keep atoi from
// overflowing.
int parse_code(const std::string& s, int lo, int hi) {
  if (s.empty() || s.size() > 3) return -1;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  int v = std::atoi(s.c_str());
  return v >= lo && v <= hi ? v : -1;
}

}  // namespace

// `key` is left as it was when the name is refused. "code 13" gives {13, 0} and "ext 72" gives {0,
// 72}; "code 0" is refused because a zero code marks a key known by its scan code.
bool key_by_name(const std::string& name, Key& key) {
  if (const std::optional<Key> named = shared::script_key(name)) {
    key = *named;
    return true;
  }
  if (name.rfind("code ", 0) == 0) {
    int v = parse_code(name.substr(5), 1, 255);
    if (v < 0) return false;
    key = Key{static_cast<std::uint8_t>(v), 0};
    return true;
  }
  if (name.rfind("ext ", 0) == 0) {
    int v = parse_code(name.substr(4), 0, 255);
    if (v < 0) return false;
    key = Key{0, static_cast<std::uint8_t>(v)};
    return true;
  }
  return false;
}

std::string key_step(const Key& key) {
  // A blank (32) and 127 would not show in a script line, so they go on to the names and numbers
  // below. {65, 30} becomes "keys A": the scan code is not kept.
  if (key.code > 32 && key.code != 127) return "keys " + cp437::to_utf8(std::string(1, static_cast<char>(key.code)));
  // The ordinary keys by their names; a code the names give with another
  // scan code (Ctrl+M for Enter) is the same key to a program.
  if (const auto name = shared::script_name(key)) return "key " + std::string(*name);
  return key.code ? "key code " + std::to_string(key.code) : "key ext " + std::to_string(key.scan);
}

bool take_typed_key(HeadlessProgress& p, const KeyScript& script, Key& key) {
  if (!p.in_keys_step) return false;
  // take_step has already moved next_step past the keys step, hence the minus one. The flag
  // implies next_step is at least 1 and the text is not empty.
  const std::string& text = script.steps[p.next_step - 1].text;
  key = Key{static_cast<std::uint8_t>(text[p.next_char]), 0};
  // The flag falls with the last character, so for "ab" the third call returns false and the
  // player takes the next step.
  if (++p.next_char >= text.size()) p.in_keys_step = 0;
  return true;
}

// The pointer leads into `script` and holds as long as its steps are neither changed nor
// destroyed.
const ScriptStep* take_step(HeadlessProgress& p, const KeyScript& script) {
  if (p.next_step >= script.steps.size()) return nullptr;
  const ScriptStep& step = script.steps[p.next_step++];
  // An empty keys step must not raise the flag: take_typed_key reads a character before it checks
  // the length.
  if (step.kind == ScriptStep::Kind::keys && !step.text.empty()) {
    p.in_keys_step = 1;
    p.next_char = 0;
  }
  return &step;
}

std::string validate_progress(const HeadlessProgress& p, const KeyScript& script) {
  // A place equal to the number of steps is valid: all are taken. This test comes first because
  // the ones below index the steps with next_step - 1.
  if (p.next_step > script.steps.size()) return "step " + std::to_string(p.next_step) + " of a script of " +
                                                  std::to_string(script.steps.size());
  if (p.in_keys_step) {
    const ScriptStep* step = p.next_step > 0 ? &script.steps[p.next_step - 1] : nullptr;
    if (!step || step->kind != ScriptStep::Kind::keys || p.next_char >= step->text.size())
      return "character " + std::to_string(p.next_char) + " of step " + std::to_string(p.next_step);
  }
  const std::size_t scheduled = script.scheduled.size();
  // One bit for each scheduled snapshot: with two of them, a value of 4 leaves 1 after the shift
  // and is refused. With 64 there is no bit left over to test, and a shift by 64 would be
  // undefined.
  if (scheduled < 64 && (p.scheduled_done >> scheduled) != 0) return "scheduled snapshots done";
  // A running wait is the wait step just taken, and a key came in the past:
  // otherwise a polling program would spin towards a time no script asked for.
  constexpr double kSlack = 1e-6;
  // A negative wait_until means no wait is running. After "wait 2" taken at 10 s, 12 fits and 13
  // is refused.
  if (p.wait_until >= 0) {
    const ScriptStep* step = p.next_step > 0 ? &script.steps[p.next_step - 1] : nullptr;
    if (!step || step->kind != ScriptStep::Kind::wait || p.wait_until - p.virtual_seconds > step->seconds + kSlack)
      return "a wait until " + std::to_string(p.wait_until) + " s at step " + std::to_string(p.next_step);
  }
  if (p.last_key_at > p.virtual_seconds + kSlack) return "a key at " + std::to_string(p.last_key_at) + " s";
  return {};
}

namespace {

// Why a line of a script is refused; parse_key_script says which line.
struct BadStep {
  std::string why;
};

[[noreturn]] void refuse(const std::string& why) { throw BadStep{why}; }

// Converted while parsing, so each byte of the text is one key and players can index it directly.
void add_text(ScriptStep::Kind kind, const std::string& rest, KeyScript& script) {
  ScriptStep step;
  step.kind = kind;
  step.text = cp437::from_utf8(rest);
  script.steps.push_back(std::move(step));
}

void add_keys(const std::string& rest, KeyScript& script) { add_text(ScriptStep::Kind::keys, rest, script); }

void add_typeahead(const std::string& rest, KeyScript& script) {
  add_text(ScriptStep::Kind::typeahead, rest, script);
}

void add_key(const std::string& rest, KeyScript& script) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::key;
  // Trailing blanks are cut before the name is looked up; a rest of nothing but blanks gives npos
  // and is looked up as an empty name.
  const std::size_t end = rest.find_last_not_of(" \t");
  if (!key_by_name(end == std::string::npos ? std::string() : rest.substr(0, end + 1), step.key)) refuse("unknown key");
  script.steps.push_back(step);
}

void add_wait(const std::string& rest, KeyScript& script) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::wait;
  if (!parse_number(rest, step.seconds)) refuse("wait needs a number of seconds");
  script.steps.push_back(step);
}

// "snap NAME" is a step; "snap NAME @SECONDS" is scheduled by the clock.
void add_snap(const std::string& rest, KeyScript& script) {
  // Splitting at white space puts a third word into `extra`, which is enough to refuse any longer
  // line.
  std::istringstream parts(rest);
  std::string name, at, extra;
  parts >> name >> at >> extra;
  if (!valid_snap_name(name)) refuse("snap needs a name of letters, digits, '_', '-' or '.'");
  if (!extra.empty()) refuse("too many words");
  if (at.empty()) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::snap;
    step.name = name;
    script.steps.push_back(std::move(step));
    return;
  }
  double when = 0;
  if (at[0] != '@' || !parse_number(at.substr(1), when)) refuse("a scheduled snap is written NAME @SECONDS");
  // Keeps the count within the 64 bits that validate_progress allows for snapshots done.
  if (script.scheduled.size() >= 64) refuse("at most 64 scheduled snaps");
  script.scheduled.push_back({name, when});
}

struct StepWord {
  const char* word;
  void (*add)(const std::string& rest, KeyScript& script);
};

// Whole words are compared, so "key" and "keys" can stand in any order. A new step word needs a
// row here and a function of this signature.
constexpr StepWord kStepWords[] = {
    {"keys", add_keys}, {"typeahead", add_typeahead}, {"key", add_key}, {"wait", add_wait}, {"snap", add_snap},
};

// A line's step: its first word, and the rest of the line after one blank
// (verbatim: "keys" types its blanks too). Blank and comment lines add none.
void add_line(const std::string& line, KeyScript& script) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '#') return;
  // For "  keys a b" the word starts at 2 and the rest at 7, giving "a b". A space ends the word,
  // a tab does not.
  const std::string word = line.substr(first, line.find(' ', first) - first);
  const std::size_t rest_at = first + word.size() + 1;
  // With no blank after the word, rest_at is one past the line's length, where substr would throw.
  const std::string rest = rest_at <= line.size() ? line.substr(rest_at) : std::string();
  for (const StepWord& step : kStepWords)
    if (word == step.word) return step.add(rest, script);
  refuse("unknown step '" + word + "'");
}

}  // namespace

KeyScript parse_key_script(const std::string& text) {
  KeyScript script;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Lines ending in CR LF keep their CR after getline, and a keys step would type it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      add_line(line, script);
    } catch (const BadStep& bad) {
      throw std::invalid_argument("key script line " + std::to_string(number) + ": " + bad.why + " (\"" + line + "\")");
    }
  }
  return script;
}

}  // namespace console
