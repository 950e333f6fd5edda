#pragma once
// Sleeping on a 32-bit counter that may live in memory shared between
// processes. std::atomic::wait is process-private in libstdc++, so this uses
// the shared futex operations.
#include <atomic>
#include <cstdint>

namespace console::realtime {

// Sleeps while `word` still holds `expected`, at most `seconds` (clamped to
// a sane range). Returns on a wake, a change, a signal or the timeout.
void futex_wait(const std::atomic<std::uint32_t>& word, std::uint32_t expected, double seconds);
// Wakes every sleeper on `word`, in any process.
void futex_wake_all(const std::atomic<std::uint32_t>& word);

}  // namespace console::realtime
