#pragma once
// Interrupts: Ctrl+C, SIGTERM and SIGHUP switch the machine off, and the
// process ends with 128 + the signal's number, the status a shell gives a
// process that a signal ended.
#include "console/state.h"

namespace console {

// Catches SIGINT, SIGTERM and SIGHUP until destroyed, but for those ignored
// already (nohup, a background job); the handlers found come back then. A
// caught signal is noted (note_interrupt).
class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;
};

// The machine an interrupt switches off (null: none). One noted already
// switches it off at once.
void watch_for_interrupts(MachineState* state);

// Notes an interrupt: the first signal counts. Async-signal-safe, for any
// handler of these signals (a display's own too).
void note_interrupt(int sig);

// The signal of the interrupt noted, or 0.
int interrupt_signal();

// Becomes readable once an interrupt is noted, for a wait that must not
// sleep through one; -1 when there is none.
int interrupt_wake_fd();

// 128 + the signal after an interrupt, else `status`.
int interrupted_status(int status);

}  // namespace console
