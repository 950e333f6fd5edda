#include "rings.h"

#include "console/futex.h"

namespace console::realtime {

namespace {
constexpr std::uint32_t kKeySlots = kKeyBufferSize + 1;
constexpr std::uint32_t kToneSlots = sizeof(MachineState::tones) / sizeof(MachineState::tones[0]);
}  // namespace

bool push_key(MachineState& state, KeyEvent key) {
  // Same ring discipline as Keyboard::push: free-running counters, the slot
  // is the counter modulo 16, at most 15 keys held.
  KeyRing& ring = state.keys;
  const std::uint32_t head = ring.head.load(std::memory_order_acquire);
  const std::uint32_t tail = ring.tail.load(std::memory_order_relaxed);
  if (tail - head >= static_cast<std::uint32_t>(kKeyBufferSize)) return false;
  ring.slots[tail % kKeySlots] = key;
  ring.tail.store(tail + 1, std::memory_order_release);
  ring.arrivals.fetch_add(1, std::memory_order_release);
  futex_wake_all(ring.arrivals);
  return true;
}

bool key_waiting(const MachineState& state) {
  return state.keys.head.load(std::memory_order_acquire) !=
         state.keys.tail.load(std::memory_order_acquire);
}

void power_off(MachineState& state) {
  state.power_off.store(1, std::memory_order_release);
  // Waiters sleep on the key counter: a bump wakes them to see the switch.
  state.keys.arrivals.fetch_add(1, std::memory_order_release);
  futex_wake_all(state.keys.arrivals);
}

bool is_powered_off(const MachineState& state) {
  return state.power_off.load(std::memory_order_acquire) != 0;
}

bool push_tone(MachineState& state, const ToneRequest& tone) {
  // Free-running counters; the slot is the counter modulo the ring size.
  const std::uint32_t tail = state.tone_tail.load(std::memory_order_relaxed);
  const std::uint32_t head = state.tone_head.load(std::memory_order_acquire);
  if (tail - head >= kToneSlots) return false;
  auto& slot = state.tones[tail % kToneSlots];
  slot.frequency = tone.frequency;
  slot.seconds = tone.seconds;
  slot.start = tone.start;
  state.tone_tail.store(tail + 1, std::memory_order_release);
  // Wakes a monitor that has let its sound device go.
  state.sound_sequence.fetch_add(1, std::memory_order_release);
  futex_wake_all(state.sound_sequence);
  return true;
}

std::optional<ToneRequest> pop_tone(MachineState& state) {
  const std::uint32_t head = state.tone_head.load(std::memory_order_relaxed);
  const std::uint32_t tail = state.tone_tail.load(std::memory_order_acquire);
  if (head == tail) return std::nullopt;
  if (tail - head > kToneSlots) {
    // Counters out of step (a fresh state over an old one): start afresh.
    state.tone_head.store(tail, std::memory_order_release);
    return std::nullopt;
  }
  const auto& slot = state.tones[head % kToneSlots];
  ToneRequest tone{slot.frequency, slot.seconds, slot.start};
  state.tone_head.store(head + 1, std::memory_order_release);
  return tone;
}

}  // namespace console::realtime
