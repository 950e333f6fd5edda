#pragma once
// The display of a program that runs on the wall clock: its keys come from
// a monitor (a window or a terminal, in this process or in tr5's) through
// the machine state, and its tones go to the monitor's sound.
#include <memory>

#include "console/display.h"
#include "console/monitor.h"
#include "console/screen.h"
#include "console/state.h"
#include "script_player.h"

namespace console::realtime {

class RealtimeDisplay : public Display {
 public:
  // `monitor`: the display of a program started alone (owned here), or
  // null when a running tr5 shows the shared state. `screen`: the screen of
  // the state, whose text printed in graphics mode gets its pixels while a
  // program polls in a busy loop, so that it is seen.
  // `player`: a key script to play (none when null).
  RealtimeDisplay(MachineState& state, std::unique_ptr<Monitor> monitor, const Screen* screen = nullptr,
                  std::unique_ptr<ScriptPlayer> player = nullptr);
  ~RealtimeDisplay() override;

  double now() override;
  void wait(double deadline, bool wake_on_key) override;
  void sound(double frequency, double seconds) override;
  void program_ended(int status) override;
  bool pass_quiet_polls(std::uint32_t polls) override;

  // Consecutive quick empty polls with an unchanged screen before a poll
  // sleeps (up to kIdleSleep) waiting for a key.
  static constexpr int kQuickPolls = 16;
  static constexpr double kQuickPollGap = 0.002;
  static constexpr double kIdleSleep = 0.020;
  static constexpr double kLongIdleSleep = 0.050;  // after a second of such polls

 protected:
  // How long a loop that has only polled for a second sleeps before its
  // next poll (a key still ends the sleep at once).
  virtual double resting_sleep() { return kLongIdleSleep; }
  // The sleep of a loop that only polls: until a key comes after the
  // `seen`-th arrival, or `seconds` pass.
  virtual void rest_until_key(std::uint32_t seen, double seconds);

 private:
  void found_empty(KeyRead read) override;
  void check_power() const;
  // A poll found nothing: a loop that only polls sleeps a little.
  void idle_poll();

  MachineState& state_;
  std::unique_ptr<Monitor> monitor_;
  const Screen* screen_;
  std::unique_ptr<ScriptPlayer> player_;
  unsigned empty_polls_ = 0;
  double tone_end_ = -1e9;
  std::uint32_t seen_version_ = 0;
  int quick_polls_ = 0;
  double last_poll_ = -1e9;
  int owner_ = 0;  // attached: the process (tr5) that shows the machine
};

}  // namespace console::realtime
