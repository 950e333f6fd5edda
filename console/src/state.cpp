/*
 * Holds the key ring, the switch-off signal, the key filter used during a replay and the reset of
 * the whole machine state. head and tail only count up, and a slot is found by the remainder; the
 * ring relies on one pusher and one popper at a time, as neither side claims its slot atomically.
 */
#include "console/state.h"

#include <cstring>
#include <new>

#include "console/futex.h"

namespace console {

namespace {
constexpr std::uint32_t kKeySlots = kKeyBufferSize + 1;
}  // namespace

bool KeyRing::push(Key key) {
  const std::uint32_t h = head.load(std::memory_order_acquire);
  const std::uint32_t t = tail.load(std::memory_order_relaxed);
  if (t - h >= static_cast<std::uint32_t>(kKeyBufferSize)) return false;
  slots[t % kKeySlots] = key;
  // Stored after the slot is written, with release, so a pop that sees the new tail also sees the
  // key.
  tail.store(t + 1, std::memory_order_release);
  wake();
  return true;
}

std::optional<Key> KeyRing::pop() {
  const std::uint32_t h = head.load(std::memory_order_relaxed);
  if (h == tail.load(std::memory_order_acquire)) return std::nullopt;
  const Key key = slots[h % kKeySlots];
  head.store(h + 1, std::memory_order_release);
  return key;
}

void KeyRing::clear() { head.store(tail.load(std::memory_order_acquire), std::memory_order_release); }

void KeyRing::wake() {
  // The count changes before the wake, so a waiter about to sleep on the old value does not miss
  // this arrival.
  arrivals.fetch_add(1, std::memory_order_release);
  futex_wake_all(arrivals);
}

void MachineState::switch_off() {
  // Set before the wake, so that whoever wakes finds the flag.
  power_off.store(1, std::memory_order_release);
  keys.wake();
}

// During a replay no key passes. Two Escapes in a row end it, and the second is swallowed too;
// another key between them restarts the count.
bool user_key_passes(MachineState& state, Key key) {
  auto& session = state.session;
  if (session.replaying.load(std::memory_order_acquire) != kReplaying) return true;
  if (key.code != 27) {
    session.escapes = 0;
    return false;
  }
  if (++session.escapes < 2) return false;
  session.escapes = 0;
  session.replaying.store(kReplayOver, std::memory_order_release);
  return false;
}

void reset_state(MachineState& state, std::uint16_t memory_kb, bool mono_adapter) {
  std::memset(static_cast<void*>(&state), 0, sizeof state);
  // Must follow the memset, which would otherwise wipe the members' own defaults.
  new (&state) MachineState{};
  state.magic = kStateMagic;
  state.layout_version = kStateLayout;
  state.size = sizeof state;
  state.mode = VideoMode::text80;
  state.columns = 80;
  state.foreground = 7;
  state.background = 0;
  state.graphics_background = 0;
  state.palette = 1;
  state.graphics_text_colour = 3;
  state.cursor_row = 1;
  state.cursor_col = 1;
  state.cursor_visible = 1;
  state.cursor_start = 6;
  state.cursor_end = 7;
  for (auto& row : state.text)
    for (auto& cell : row) cell = Cell{0x20, 0x07};
  for (auto& row : state.graphics_text)
    for (auto& cell : row) cell = Cell{0x20, 0x00};
  // Bits 4-5 of the equipment word: 10 = 80x25 colour, 11 = monochrome.
  state.equipment = static_cast<std::uint16_t>(mono_adapter ? 0x0030 : 0x0020);
  state.memory_kb = memory_kb;
  state.music = MusicState{120, 4, 4, 0, 0};
  state.random_state = 0x853c49e6748fea9bULL;
  state.headless.wait_until = -1;
}

}  // namespace console
