#pragma once
// The tone ring of the machine state, which crosses threads and processes:
// filled by the program's speaker, played by a monitor. (The key buffer is
// the state's KeyRing.)
#include <optional>

#include "console/state.h"

namespace console::shared {

struct ToneRequest {
  double frequency;  // kSilentFrequency (32767) sounds nothing
  double seconds;
  double start;      // machine seconds
};

// Queues a tone for the monitor; a full ring drops it (nobody is playing).
bool push_tone(MachineState& state, const ToneRequest& tone);
std::optional<ToneRequest> pop_tone(MachineState& state);

}  // namespace console::shared
