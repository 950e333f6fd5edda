#pragma once
// Sleeping on a 32-bit counter, between threads or between processes that
// share its memory. std::atomic::wait is process-private in libstdc++ (and
// lost wake-ups in its version 12), so this uses the futex operations.
#include <atomic>
#include <cstdint>

namespace console {

// Sleeps while `word` still holds `expected`, at most `seconds` (clamped to
// a sane range). Returns on a wake, a change, a signal or the timeout.
void futex_wait(const std::atomic<std::uint32_t>& word, std::uint32_t expected, double seconds);
// Wakes every sleeper on `word`, in any process.
void futex_wake_all(const std::atomic<std::uint32_t>& word);
// Wakes at most `sleepers` of them.
void futex_wake(const std::atomic<std::uint32_t>& word, int sleepers);

// Lets other threads run: a poll that found nothing. In the browser it lets
// the page draw and take keys now and then.
void yield_processor();

}  // namespace console
