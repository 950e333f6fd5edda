/*
 * Sleeps and wakes on a 32-bit atomic word through the Linux futex call. A waker should change the
 * word before waking, and a sleeper must read it again after waiting.
 */
#include "console/futex.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <ctime>

namespace console {

// The kernel works on a plain 32-bit integer, so the atomic must have that size and no hidden
// lock.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

namespace {
std::uint32_t* word_address(const std::atomic<std::uint32_t>& word) {
  return reinterpret_cast<std::uint32_t*>(const_cast<std::atomic<std::uint32_t>*>(&word));
}
}  // namespace

void futex_wait(const std::atomic<std::uint32_t>& word, std::uint32_t expected, double seconds) {
  if (!(seconds > 0)) return;
  // Caps one wait at an hour; 2.5 becomes 2 s and 500000000 ns.
  if (seconds > 3600) seconds = 3600;
  timespec timeout{};
  timeout.tv_sec = static_cast<time_t>(seconds);
  timeout.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  // FUTEX_WAIT (not the _PRIVATE form): the word may be in a shared mapping.
  syscall(SYS_futex, word_address(word), FUTEX_WAIT, expected, &timeout, nullptr, 0);
}

void futex_wake_all(const std::atomic<std::uint32_t>& word) { futex_wake(word, INT_MAX); }

void futex_wake(const std::atomic<std::uint32_t>& word, int sleepers) {
  syscall(SYS_futex, word_address(word), FUTEX_WAKE, sleepers, nullptr, nullptr, 0);
}

void yield_processor() { sched_yield(); }

}  // namespace console
