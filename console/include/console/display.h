#pragma once
// What a display of the machine does: keep time, bring keys, sound tones.
// The headless display plays a key script on a virtual clock; the window and
// the terminal use the wall clock and the host's keyboard.
#include <limits>

namespace console {

class Display {
 public:
  virtual ~Display() = default;

  // Machine seconds since the machine started.
  virtual double now() = 0;
  // Lets time pass until `deadline` (machine seconds); with `wake_on_key`,
  // returns as soon as a key is in the buffer.
  virtual void wait(double deadline, bool wake_on_key) = 0;
  // The program read the keyboard and found it empty. `waiting`: a read
  // that waits for a key without end.
  virtual void keyboard_empty(bool waiting) = 0;
  // A non-waiting read found nothing.
  virtual void idle_poll() = 0;
  // A non-waiting read found the buffer empty: true when nothing can come at
  // this poll and the display has let its time pass (else the keyboard asks
  // keyboard_empty and, still empty, idle_poll). The display may also allow
  // the keyboard quiet polls (Keyboard::allow_quiet_polls).
  virtual bool quiet_poll() { return false; }
  // A tone starts now for `seconds`.
  virtual void sound(double frequency, double seconds) = 0;
  // The program ends by itself with `status`.
  virtual void program_ended(int status) = 0;

  static constexpr double forever = std::numeric_limits<double>::infinity();
};

}  // namespace console
