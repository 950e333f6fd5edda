#pragma once
// A key script played on a realtime display, at the script's own pace: the
// keys come as the headless display gives them, each wait on the wall
// clock. Its place in the script is kept in the machine state, so that it
// plays on across the programs of a tr5 cycle.
#include "shared/key_script.h"
#include "console/state.h"

namespace console::realtime {

class ScriptPlayer {
 public:
  // The first machine of a session starts the replay; the programs after it go on with it.
  ScriptPlayer(MachineState& state, KeyScript script);

  bool playing() const { return state_.session.replaying.load(std::memory_order_acquire) == kReplaying; }
  // A read found the buffer empty at `now`: takes the steps up to the next
  // key, or to a wait that has not passed (a waiting read waits for it).
  void next_step(double now);
  // When the wait being taken ends; infinity when none.
  double wait_end() const;

 private:
  void finish();
  MachineState& state_;
  KeyScript script_;
};

}  // namespace console::realtime
