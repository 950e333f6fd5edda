#pragma once
// SDL and the libraries under it (sound servers, Wayland) report what they
// lack on standard error, ahead of the display's own message and over a
// terminal monitor's screen: they speak to /dev/null while one is held.
#include <fcntl.h>
#include <unistd.h>

namespace console::realtime {

class QuietStderr {
 public:
  QuietStderr() {
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace console::realtime
