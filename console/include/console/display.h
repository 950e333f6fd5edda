#pragma once
// What a display of the machine does: keep time, bring keys, sound tones.
// The headless display plays a key script on a virtual clock; the window and
// the terminal use the wall clock and the host's keyboard.
#include <cstdint>
#include <limits>

namespace console {

// How a program reads the keyboard.
enum class KeyRead {
  poll,        // takes a key if there is one
  timed_wait,  // waits a while for one
  wait,        // waits for one without end
};

class Display {
 public:
  virtual ~Display() = default;

  // Machine seconds since the machine started.
  virtual double now() = 0;
  // Lets time pass until `deadline` (machine seconds); with `wake_on_key`,
  // returns as soon as a key is in the buffer.
  virtual void wait(double deadline, bool wake_on_key) = 0;
  // A read of the keyboard found its buffer empty: the display may put keys
  // into it, let its time pass, or halt the machine. True when the read
  // need not look again (a poll answered ahead: nothing came).
  bool keyboard_empty(KeyRead read) {
    if (read == KeyRead::poll && polls_answered_ != 0) [[likely]] {
      --polls_answered_;
      return true;
    }
    found_empty(read);
    return false;
  }
  // Lets the next `polls` polls pass at once, all finding nothing, when the
  // display need not see them one by one (a loop that draws a row between
  // looks); false leaves every one of them to come.
  virtual bool pass_quiet_polls(std::uint32_t polls) {
    if (polls_answered_ < polls) return false;
    polls_answered_ -= polls;
    return true;
  }
  // A tone starts now for `seconds`.
  virtual void sound(double frequency, double seconds) = 0;
  // The program ends by itself with `status`.
  virtual void program_ended(int status) = 0;

  static constexpr double forever = std::numeric_limits<double>::infinity();

 protected:
  // What the display does for keyboard_empty, unless a poll was answered ahead.
  virtual void found_empty(KeyRead read) = 0;
  // Polls to come that the display has answered ahead: each finds nothing
  // and passes at once, as cheaply as a busy loop needs (the headless
  // display counts them into its clock).
  std::uint32_t polls_answered_ = 0;
};

}  // namespace console
