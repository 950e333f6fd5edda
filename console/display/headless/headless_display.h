#pragma once
// The display that is nothing at all: it plays a key script on a virtual
// clock and writes snapshots. Its progress lives in the machine state so that
// a script runs on across the programs of one tr5 cycle.
#include "console/display.h"
#include "console/headless.h"
#include "shared/key_script.h"

namespace console {

class Machine;

class HeadlessDisplay : public Display {
 public:
  // `snapshots_dir`: where snapshots are written too (none when empty).
  HeadlessDisplay(Machine& machine, KeyScript script, std::string snapshots_dir);
  ~HeadlessDisplay() override;

  double now() override;
  void wait(double deadline, bool wake_on_key) override;
  void sound(double frequency, double seconds) override;
  void program_ended(int status) override;

  const HeadlessRecord& record() const { return record_; }

 protected:
  void found_empty(KeyRead read) override;
  // Each snapshot as it is taken, after its files are written.
  virtual void snapshot_taken(const Snapshot&) {}

 private:
  void advance_to(double t);
  void snapshot(const std::string& name, double time);
  [[noreturn]] void end_run(double time);
  Machine& machine_;
  KeyScript script_;
  std::string snapshots_dir_;
  HeadlessRecord record_;
  double next_scheduled_ = Display::forever;
  void update_next_scheduled();
  // Takes the script's next step; a waiting read lets a "wait" step pass.
  void next_step(bool waiting);
  // Polls during a "wait" step, with no snapshot due, only let time pass:
  // until the step's end or the snapshot, each is one poll step from
  // quiet_start_, answered ahead and counted into the clock when anything
  // else comes (a look at the clock counts them and goes on).
  bool quiet_poll();
  void count_quiet_polls();
  void settle_quiet_polls();
  double quiet_start_ = 0;
  std::uint32_t quiet_allowed_ = 0;
};

}  // namespace console
