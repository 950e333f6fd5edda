/*
 * Turns SIGINT, SIGTERM and SIGHUP into an orderly stop. The handler records the signal, switches
 * off the watched machine and writes a byte to a pipe, whose read end wakes a waiting poll. All
 * that the handler shares with the program is held in atomics.
 */
#include "console/interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>


namespace console {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> g_signal{0};
std::atomic<MachineState*> g_state{nullptr};
std::atomic<int> g_wake_write{-1};

struct WakePipe {
  int ends[2] = {-1, -1};
  WakePipe() {
    // Non-blocking, so that a full pipe cannot hang the signal handler.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) g_wake_write.store(ends[1]);
  }
};

const WakePipe& wake_pipe() {
  static const WakePipe pipe;
  return pipe;
}

void on_interrupt(int sig) { note_interrupt(sig); }

struct sigaction g_previous[3];

}  // namespace

InterruptCatcher::InterruptCatcher() {
  // The pipe is made before a handler is installed, as the handler only reads the stored
  // descriptor.
  wake_pipe();
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_interrupt;
  // No restart: a call that blocks (a pipe nobody writes to) ends with the interrupt.
  for (int i = 0; i < 3; ++i) {
    sigaction(kInterrupts[i], nullptr, &g_previous[i]);
    // A signal ignored when we started (nohup, a background job) stays so.
    if (g_previous[i].sa_handler != SIG_IGN) sigaction(kInterrupts[i], &sa, nullptr);
  }
}

InterruptCatcher::~InterruptCatcher() {
  for (int i = 0; i < 3; ++i) sigaction(kInterrupts[i], &g_previous[i], nullptr);
}

void watch_for_interrupts(MachineState* state) {
  g_state.store(state);
  // An interrupt may have come before there was a state to switch off. Storing first and checking
  // after leaves no gap between the two.
  if (state && g_signal.load() != 0) state->switch_off();
}

void note_interrupt(int sig) {
  int none = 0;
  // The exchange succeeds only from 0, so the first signal is the one kept.
  g_signal.compare_exchange_strong(none, sig);
  if (MachineState* s = g_state.load()) s->switch_off();
  if (const int fd = g_wake_write.load(); fd >= 0) {
    const char byte = 1;
    const ssize_t ignored = ::write(fd, &byte, 1);
    (void)ignored;
  }
}

int interrupt_signal() { return g_signal.load(); }

int interrupt_wake_fd() { return wake_pipe().ends[0]; }

int interrupted_status(int status) {
  const int sig = interrupt_signal();
  return sig ? 128 + sig : status;
}

}  // namespace console
