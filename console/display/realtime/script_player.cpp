#include "script_player.h"

#include <limits>

namespace console::realtime {

ScriptPlayer::ScriptPlayer(MachineState& state, KeyScript script) : state_(state), script_(std::move(script)) {
  auto& replaying = state_.session.replaying;
  std::uint32_t none = kNoReplay;
  if (!script_.steps.empty()) replaying.compare_exchange_strong(none, kReplaying, std::memory_order_acq_rel);
  // A place this script does not have: the state is another script's.
  if (state_.headless.next_step > script_.steps.size()) finish();
}

double ScriptPlayer::wait_end() const {
  const double until = state_.headless.wait_until;
  return playing() && until >= 0 ? until : std::numeric_limits<double>::infinity();
}

void ScriptPlayer::finish() {
  state_.headless.exhausted = 1;
  state_.headless.wait_until = -1;
  state_.session.replaying.store(kReplayOver, std::memory_order_release);
}

void ScriptPlayer::next_step(double now) {
  auto& p = state_.headless;
  auto push = [&](std::uint8_t code, std::uint8_t scan) { state_.keys.push(Key{code, scan}); };
  while (playing()) {
    if (p.wait_until >= 0) {
      if (now < p.wait_until) return;
      p.wait_until = -1;
    }
    if (Key key; take_typed_key(p, script_, key)) {
      state_.keys.push(key);
      return;
    }
    const ScriptStep* step = take_step(p, script_);
    if (!step) {
      // Used up: the keyboard is the user's again.
      finish();
      return;
    }
    switch (step->kind) {
      case ScriptStep::Kind::keys:  // typed a key at a time from the next round on
        break;
      case ScriptStep::Kind::typeahead:
        for (char c : step->text) push(static_cast<std::uint8_t>(c), 0);
        if (!step->text.empty()) return;
        break;
      case ScriptStep::Kind::key:
        push(step->key.code, step->key.scan);
        return;
      case ScriptStep::Kind::wait:
        p.wait_until = now + step->seconds;
        break;
      case ScriptStep::Kind::snap:  // snapshots are the headless display's
        break;
    }
  }
}

}  // namespace console::realtime
