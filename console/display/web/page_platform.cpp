// What the console asks of its host, in the browser (futex.h and
// private/host_process.h). Sleeping and waking: one thread, which lets the
// page run while it sleeps. A sleep on a counter ends when someone wakes it
// (a key from the page) or at its timeout; the sleep yields to the browser,
// which draws, plays and takes keys meanwhile.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "console/futex.h"
#include "private/host_process.h"

extern "C" {
// page_host.js: these return when the page calls back.
void tr5_host_sleep(const void* word, double milliseconds);
void tr5_host_wake(const void* word);
void tr5_host_yield();
}

namespace console {

namespace {
// A busy program lets the page look in once a frame.
constexpr double kFrameMs = 16;
double last_yield_ms = 0;
}  // namespace

void futex_wait(const std::atomic<std::uint32_t>& word, std::uint32_t expected, double seconds) {
  if (!(seconds > 0) || word.load(std::memory_order_acquire) != expected) return;
  tr5_host_sleep(&word, std::min(seconds, 3600.0) * 1000);
  last_yield_ms = emscripten_get_now();
}

void futex_wake_all(const std::atomic<std::uint32_t>& word) { tr5_host_wake(&word); }

void futex_wake(const std::atomic<std::uint32_t>& word, int) { tr5_host_wake(&word); }

void yield_processor() {
  if (emscripten_get_now() - last_yield_ms < kFrameMs) return;
  tr5_host_yield();
  last_yield_ms = emscripten_get_now();
}

}  // namespace console

// The page is one process, which starts none: no machine region is ever
// made or handed on. Each page runs under an id of its own, so that the
// files it leaves beside their targets are told by their names from those
// of a page that is gone (one page at a time works on the disk: the page's
// lock), and the next start tidies those as natively.
namespace console::host {

pid_t process_id() {
  static const pid_t id = [] {
    std::uint32_t bits = 0;
    if (getentropy(&bits, sizeof bits) != 0) bits = static_cast<std::uint32_t>(emscripten_get_now());
    // 1000 to 2^30: never the id every page had before (42).
    return static_cast<pid_t>(1000 + bits % ((1u << 30) - 1000));
  }();
  return id;
}

// There is no process but the page.
bool process_alive(pid_t pid) { return pid == process_id(); }

int memory_file(const char*) {
  errno = ENOSYS;
  return -1;
}

void end_with_parent() {}

}  // namespace console::host
