#pragma once
// The two rings of the machine state that cross threads and processes: the
// BIOS key buffer (filled by a monitor, read by the program) and the tone
// ring (filled by the program's speaker, played by a monitor).
#include <optional>

#include "console/state.h"

namespace console::realtime {

// Puts a key into the type-ahead buffer as the keyboard hardware does.
// Returns false when the buffer already holds 15 keys: the key is dropped
// and the caller beeps. Wakes a program waiting for a key.
bool push_key(MachineState& state, KeyEvent key);
bool key_waiting(const MachineState& state);

// Switches the machine off: the program halts at its next wait or poll.
void power_off(MachineState& state);
bool is_powered_off(const MachineState& state);

struct ToneRequest {
  double frequency;  // kSilentFrequency (32767) sounds nothing
  double seconds;
  double start;      // machine seconds
};

// Queues a tone for the monitor; a full ring drops it (nobody is playing).
bool push_tone(MachineState& state, const ToneRequest& tone);
std::optional<ToneRequest> pop_tone(MachineState& state);

}  // namespace console::realtime
