#include "tone_ring.h"

#include "console/futex.h"

namespace console::shared {

namespace {
constexpr std::uint32_t kToneSlots = sizeof(MachineState::tones) / sizeof(MachineState::tones[0]);
}  // namespace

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

}  // namespace console::shared
