/*
 * Plays a key script against a virtual clock kept in the machine state, so time passes as the
 * program waits or polls, not as the host runs. A read that finds no key enters found_empty, where
 * next_step takes script steps until one gives a key or stops the search. advance_to moves the
 * clock and takes the scheduled snapshots it passes. Stretches of polls that can bring nothing are
 * answered ahead, and must be settled before other code moves the clock. A run that can get no
 * further ends by throwing MachineHalt after a snapshot named "final".
 */
#include "headless_display.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <stdexcept>

#include "console/machine.h"
#include "console/reader.h"

namespace console {
namespace {
constexpr double kPollStep = 0.001;
constexpr double kSilenceLimit = 600;

// Polls add up their steps: a time within a nanosecond of a limit has
// reached it, however the sum was rounded.
bool before(double t, double limit) { return t < limit - 1e-9; }
}  // namespace

HeadlessDisplay::HeadlessDisplay(Machine& machine, KeyScript script, std::string snapshots_dir)
    : machine_(machine), script_(std::move(script)), snapshots_dir_(std::move(snapshots_dir)) {
  // A cycle goes on where the last program left the script.
  if (const std::string why = validate_progress(machine_.state().headless, script_); !why.empty())
    throw std::invalid_argument("the machine's place in the key script is damaged: " + why);
  update_next_scheduled();
}

// Polls answered ahead are not yet in the machine state's clock, so they are counted before the
// display goes.
HeadlessDisplay::~HeadlessDisplay() { settle_quiet_polls(); }

// The two counters start equal, and their difference is the polls used up: from 2.0 with 500
// allowed and 200 left, the clock reads 2.3. Reckoning from quiet_start_ makes repeated calls
// harmless.
void HeadlessDisplay::count_quiet_polls() {
  if (quiet_allowed_ == 0) return;
  machine_.state().headless.virtual_seconds = quiet_start_ + (quiet_allowed_ - polls_answered_) * kPollStep;
}

// Zeroing the counters closes the stretch. Left open, the next count would set the clock back to a
// time reckoned from the old quiet_start_.
void HeadlessDisplay::settle_quiet_polls() {
  count_quiet_polls();
  quiet_allowed_ = polls_answered_ = 0;
}

// Bit i of scheduled_done marks scheduled snapshot i as taken. With none left the time stays at
// forever.
void HeadlessDisplay::update_next_scheduled() {
  next_scheduled_ = Display::forever;
  const auto done = machine_.state().headless.scheduled_done;
  for (std::size_t i = 0; i < script_.scheduled.size(); ++i)
    if (!(done & (1ULL << i)) && script_.scheduled[i].at < next_scheduled_) next_scheduled_ = script_.scheduled[i].at;
}

double HeadlessDisplay::now() {
  // Only counted: the time of a poll does not depend on who looked.
  count_quiet_polls();
  return machine_.state().headless.virtual_seconds;
}

void HeadlessDisplay::snapshot(const std::string& name, double time) {
  machine_.screen().flush_glyphs();
  Snapshot taken = take_snapshot(machine_.state(), name, time);
  if (machine_.settings().speak) {
    taken.has_speech = true;
    taken.speech = last_words(machine_.state());
  }
  // Files come first, then the hook, and the record last, because keep takes the snapshot's
  // contents away.
  if (!snapshots_dir_.empty()) write_snapshot_files(machine_.state(), taken, snapshots_dir_);
  snapshot_taken(taken);
  record_.keep(std::move(taken));
}

void HeadlessDisplay::end_run(double time) {
  machine_.state().headless.virtual_seconds = time;
  snapshot("final", time);
  throw MachineHalt{3};
}

void HeadlessDisplay::advance_to(double t) {
  auto& p = machine_.state().headless;
  // The clock never runs backwards; a time already reached changes nothing.
  if (!(t > p.virtual_seconds)) return;
  while (!before(t, next_scheduled_)) {
    const double at = next_scheduled_;
    for (std::size_t i = 0; i < script_.scheduled.size(); ++i) {
      // next_scheduled_ is a copy of one of these times, so exact comparison finds it, along with
      // others due at the same moment, in script order.
      if (script_.scheduled[i].at == at && !(p.scheduled_done & (1ULL << i))) {
        p.scheduled_done |= 1ULL << i;
        if (at > p.virtual_seconds) p.virtual_seconds = at;
        snapshot(script_.scheduled[i].name, at);
      }
    }
    update_next_scheduled();
  }
  // With the script used up and the last key at 12, a move to 700 ends the run at 612 instead.
  if (p.exhausted && t - p.last_key_at >= kSilenceLimit) end_run(p.last_key_at + kSilenceLimit);
  p.virtual_seconds = t;
}

void HeadlessDisplay::wait(double deadline, bool wake_on_key) {
  settle_quiet_polls();
  auto& p = machine_.state().headless;
  // A wait for a key stops where the script's own wait ends, if that is sooner: with the step
  // ending at 5 and a deadline of 8, the clock goes to 5.
  if (wake_on_key && p.wait_until >= 0 && p.wait_until < deadline) {
    advance_to(p.wait_until);
    return;
  }
  if (deadline == Display::forever) end_run(p.virtual_seconds);
  advance_to(deadline);
}

void HeadlessDisplay::found_empty(KeyRead read) {
  if (read == KeyRead::poll) {
    settle_quiet_polls();
    if (quiet_poll()) return;
    next_step(false);
    // Time passes only if the step brought no key, so a key is read at the moment of the poll that
    // found it.
    if (machine_.keyboard().empty()) advance_to(machine_.state().headless.virtual_seconds + kPollStep);
    return;
  }
  settle_quiet_polls();
  next_step(read == KeyRead::wait);
}

void HeadlessDisplay::next_step(bool waiting) {
  auto& p = machine_.state().headless;
  auto& keyboard = machine_.keyboard();
  for (;;) {
    if (p.wait_until >= 0) {
      if (before(p.virtual_seconds, p.wait_until)) {
        // A read that does not wait leaves the step pending; a waiting one jumps the clock to its
        // end.
        if (!waiting) return;
        advance_to(p.wait_until);
      }
      p.wait_until = -1;
    }
    if (Key key; take_typed_key(p, script_, key)) {
      keyboard.push(key);
      p.last_key_at = p.virtual_seconds;
      return;
    }
    const ScriptStep* step = take_step(p, script_);
    if (!step) {
      if (!p.exhausted) {
        p.exhausted = 1;
        // When the script never gave a key, the silence is measured from time zero.
        if (p.last_key_at < 0) p.last_key_at = 0;
      }
      if (waiting) end_run(p.virtual_seconds);
      return;
    }
    switch (step->kind) {
      case ScriptStep::Kind::keys:  // typed a key at a time from the next round on
        break;
      case ScriptStep::Kind::typeahead:
        for (char c : step->text) keyboard.push(Key{static_cast<std::uint8_t>(c), 0});
        p.last_key_at = p.virtual_seconds;
        // Empty text gives the reader nothing, so the search goes on with the next step.
        if (!step->text.empty()) return;
        break;
      case ScriptStep::Kind::key:
        keyboard.push(Key{step->key.code, step->key.scan});
        p.last_key_at = p.virtual_seconds;
        return;
      case ScriptStep::Kind::wait:
        p.wait_until = p.virtual_seconds + step->seconds;
        break;
      case ScriptStep::Kind::snap:
        snapshot(step->name, p.virtual_seconds);
        break;
    }
  }
}

bool HeadlessDisplay::quiet_poll() {
  auto& p = machine_.state().headless;
  const double t = p.virtual_seconds + kPollStep;
  // Refuses the poll that would reach the step's end or a snapshot, leaving it to next_step and
  // advance_to.
  if (p.wait_until < 0 || !before(t, p.wait_until) || !before(t, next_scheduled_)) return false;
  p.virtual_seconds = t;
  // As many polls as fit before the step's end or the snapshot, one step each from now.
  const double until = std::min(p.wait_until, next_scheduled_);
  constexpr double kMost = 1 << 30;
  // The division may round to one too many or too few, so the loops settle n exactly. From 0.900
  // with a wait ending at 1.0, this poll brings 0.901 and 98 more fit, the last at 0.999.
  double n = std::min(kMost, std::floor((until - t) / kPollStep));
  while (n > 0 && !before(t + n * kPollStep, until)) --n;
  while (n < kMost && before(t + (n + 1) * kPollStep, until)) ++n;
  if (n > 0) {
    quiet_start_ = t;
    quiet_allowed_ = polls_answered_ = static_cast<std::uint32_t>(n);
  }
  return true;
}

// A tone is only logged and takes no virtual time. Counting without settling lets a quiet stretch
// go on.
void HeadlessDisplay::sound(double frequency, double seconds) {
  count_quiet_polls();
  record_.log_tone(tone_log_line(frequency, seconds * kTicksPerSecond));
}

void HeadlessDisplay::program_ended(int) {
  settle_quiet_polls();
  snapshot("final", machine_.state().headless.virtual_seconds);
}

void HeadlessRecord::keep(Snapshot snapshot) {
  // A second snapshot of the same name replaces the first in its place, so names stay unique.
  for (auto& s : snapshots_)
    if (s.name == snapshot.name) {
      s = std::move(snapshot);
      return;
    }
  snapshots_.push_back(std::move(snapshot));
}

const Snapshot* HeadlessRecord::find_snapshot(std::string_view name) const {
  for (const auto& s : snapshots_)
    if (s.name == name) return &s;
  return nullptr;
}

const HeadlessRecord& headless_record(const Machine& machine) {
  const auto* headless = dynamic_cast<const HeadlessDisplay*>(&machine.display());
  if (!headless) throw std::invalid_argument("the machine is not on the headless display");
  return headless->record();
}

}  // namespace console
