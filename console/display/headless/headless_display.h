#pragma once
// The display that is nothing at all: it plays a key script on a virtual
// clock and writes snapshots. Its progress lives in the machine state so that
// a script runs on across the programs of one tr5 cycle.
#include "console/display.h"
#include "key_script.h"

namespace console {

class Machine;

class HeadlessDisplay : public Display {
 public:
  HeadlessDisplay(Machine& machine, KeyScript script);
  ~HeadlessDisplay() override;

  double now() override;
  void wait(double deadline, bool wake_on_key) override;
  void keyboard_empty(bool waiting) override;
  void idle_poll() override;
  bool quiet_poll() override;
  void sound(double frequency, double seconds) override;
  void program_ended(int status) override;

 private:
  void advance_to(double t);
  void snapshot(const std::string& name, double time);
  [[noreturn]] void end_run(double time);
  Machine& machine_;
  KeyScript script_;
  double next_scheduled_ = Display::forever;
  void update_next_scheduled();
  // Polls the keyboard answered alone stand for one poll step each from
  // quiet_start_; every entry counts them into the clock first, and
  // everything but a look at the clock also ends the allowance.
  void count_quiet_polls();
  void settle_quiet_polls();
  void allow_quiet_polls(double until);
  double quiet_start_ = 0;
  std::uint32_t quiet_allowed_ = 0;
};

}  // namespace console
