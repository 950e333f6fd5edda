#include "realtime_display.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "console/failure.h"
#include "console/futex.h"
#include "private/host_clock.h"
#include "shared/tone_ring.h"

namespace console::realtime {

namespace {
constexpr double kLongestSleep = 1.0;  // waits re-check the power switch this often
// A tone asked for this soon after the previous one ended follows it
// seamlessly: the program's own scheduling delay is not heard as a gap.
constexpr double kJoinTones = 0.020;
}  // namespace

RealtimeDisplay::RealtimeDisplay(MachineState& state, std::unique_ptr<Monitor> monitor, const Screen* screen,
                                 std::unique_ptr<ScriptPlayer> player)
    : state_(state), monitor_(std::move(monitor)), screen_(screen), player_(std::move(player)) {
  seen_version_ = state_.screen_version.load(std::memory_order_relaxed);
  if (!monitor_) owner_ = static_cast<int>(getppid());
}

RealtimeDisplay::~RealtimeDisplay() = default;

double RealtimeDisplay::now() { return host_clock::monotonic() - state_.host_start_monotonic; }

void RealtimeDisplay::check_power() const {
  if (state_.switched_off()) throw MachineHalt{0};
  // The process that shows the machine is gone (killed, or its display
  // server died): nobody can see or type, so the machine is off.
  if (owner_ > 1 && static_cast<int>(getppid()) != owner_) throw MachineHalt{0};
}

void RealtimeDisplay::wait(double deadline, bool wake_on_key) {
  // A wait for the end of the tone just queued ends exactly where the tone
  // does, so a tune keeps the sound's pace instead of drifting behind it.
  if (!wake_on_key && std::fabs(deadline - tone_end_) < kJoinTones) deadline = tone_end_;
  // A script's key comes when its wait ends: a read waits no longer.
  if (wake_on_key && player_) deadline = std::min(deadline, player_->wait_end());
  for (;;) {
    check_power();
    if (wake_on_key && !state_.keys.empty()) return;
    const double t = now();
    if (t >= deadline) return;
    const std::uint32_t seen = state_.keys.arrivals.load(std::memory_order_acquire);
    if (wake_on_key && !state_.keys.empty()) return;
    if (state_.switched_off()) continue;
    futex_wait(state_.keys.arrivals, seen, std::min(deadline - t, kLongestSleep));
  }
}

void RealtimeDisplay::found_empty(KeyRead read) {
  check_power();
  if (player_ && player_->playing()) player_->next_step(now());
  if (read != KeyRead::poll) return;
  if (screen_ && (++empty_polls_ & 63) == 0) screen_->flush_glyphs();
  if (state_.keys.empty()) idle_poll();
}

// Keys come from another thread at any moment: one look now stands for the
// polls of a row being drawn, which would not have slept, only let others
// run (in the browser, the page now and then).
bool RealtimeDisplay::pass_quiet_polls(std::uint32_t polls) {
  check_power();
  if (!state_.keys.empty()) return false;
  if (screen_ && (empty_polls_ & ~63u) != ((empty_polls_ + polls) & ~63u)) screen_->flush_glyphs();
  empty_polls_ += polls;
  yield_processor();
  return true;
}

void RealtimeDisplay::idle_poll() {
  const double t = now();
  const std::uint32_t version = state_.screen_version.load(std::memory_order_acquire);
  const bool quick = t - last_poll_ < kQuickPollGap;
  if (version != seen_version_ || !quick) {
    // A loop that draws between polls, or works a while between them,
    // never sleeps here.
    seen_version_ = version;
    quick_polls_ = 0;
  } else {
    ++quick_polls_;
  }
  if (quick_polls_ < kQuickPolls) {
    yield_processor();
  } else {
    const std::uint32_t seen = state_.keys.arrivals.load(std::memory_order_acquire);
    // A key wakes the sleep at once; only the clock's pace is coarser.
    const double sleep = quick_polls_ > kQuickPolls + 50 ? resting_sleep() : kIdleSleep;
    rest_until_key(seen, sleep);
    check_power();
  }
  last_poll_ = now();
}

void RealtimeDisplay::rest_until_key(std::uint32_t seen, double seconds) {
  if (state_.keys.empty()) futex_wait(state_.keys.arrivals, seen, seconds);
}

void RealtimeDisplay::sound(double frequency, double seconds) {
  check_power();
  const double t = now();
  const double start = t < tone_end_ + kJoinTones ? tone_end_ : t;
  tone_end_ = start + seconds;
  shared::push_tone(state_, shared::ToneRequest{frequency, seconds, start});
}

void RealtimeDisplay::program_ended(int status) {
  // A program alone on its own display that stops on a failure leaves its
  // message on the screen until a key is pressed (or the window is closed),
  // instead of taking the screen away at once.
  if (!monitor_ || status == 0) return;
  while (!state_.switched_off() && state_.keys.empty()) {
    const std::uint32_t seen = state_.keys.arrivals.load(std::memory_order_acquire);
    if (!state_.keys.empty() || state_.switched_off()) break;
    futex_wait(state_.keys.arrivals, seen, kLongestSleep);
  }
}

}  // namespace console::realtime
