// A key script taken a move at a time, as the headless display and the
// realtime replay both take it: the characters of a keys step one by one,
// from a place kept in the machine state, so that the next program of the
// cycle goes on where the last one stopped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/key_script.h"

namespace {

using namespace console;

// The moves a player makes from `place` until the script is used up: a
// character typed ("c:a"), a step taken ("step key"), or "end".
std::vector<std::string> moves_from(HeadlessProgress place, const KeyScript& script) {
  std::vector<std::string> moves;
  for (;;) {
    if (Key key; take_typed_key(place, script, key)) {
      moves.push_back("c:" + std::string(1, static_cast<char>(key.code)));
      continue;
    }
    const ScriptStep* step = take_step(place, script);
    if (!step) break;
    static const char* const kinds[] = {"keys", "typeahead", "key", "wait", "snap"};
    moves.push_back(std::string("step ") + kinds[static_cast<int>(step->kind)]);
  }
  moves.push_back("end");
  return moves;
}

// An empty keys step types nothing.
TEST(KeyScriptMoves, AKeysStepIsTypedACharacterAtATimeFromTheKeptPlace) {
  const KeyScript script = parse_key_script("keys ab\nkeys\nkey Enter\ntypeahead xy\nkeys c\nwait 1\n");
  HeadlessProgress start{};
  HeadlessProgress after_a{};  // a program ended after the first character
  after_a.next_step = 1;
  after_a.in_keys_step = 1;
  after_a.next_char = 1;
  HeadlessProgress used_up{};
  used_up.next_step = 6;
  const struct {
    const char* place;
    HeadlessProgress progress;
    std::vector<std::string> moves;
  } cases[] = {
      {"start", start,
       {"step keys", "c:a", "c:b", "step keys", "step key", "step typeahead", "step keys", "c:c", "step wait", "end"}},
      {"after a", after_a, {"c:b", "step keys", "step key", "step typeahead", "step keys", "c:c", "step wait", "end"}},
      {"used up", used_up, {"end"}},
  };
  for (const auto& c : cases) EXPECT_EQ(moves_from(c.progress, script), c.moves) << c.place;
}

}  // namespace
