// Stands in for a disk program under tr5, to show what tr5 does when a
// program blocks, dies or fails. It is started under a program's name and
// does what the file "stand_in.NAME" in the disk folder says:
//   block        waits, attached, until the machine is switched off
//   deaf         waits and takes no interrupt (only SIGKILL ends it)
//   signal N     ends by signal N
//   fail N       ends with the machine's failure N, its message on the screen
//   rewrite      changes the key script file, then reads a key
//   damage       sets a column count no screen has, then ends normally
//   end          ends at once
// Once attached it writes its process number to "stand_in.NAME.pid".
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/futex.h"
#include "console/machine.h"

int main(int, char** argv) {
  std::string name = argv[0];
  name = name.substr(name.rfind('/') + 1);
  std::ifstream order("stand_in." + name);
  std::string what;
  int number = 0;
  order >> what >> number;
  return console::run_program(name, [&](console::Machine& m) {
    std::ofstream("stand_in." + name + ".pid") << ::getpid() << "\n";
    if (what == "block") {
      auto& arrivals = m.state().keys.arrivals;
      while (!m.switched_off()) console::futex_wait(arrivals, arrivals.load(), 1.0);
    } else if (what == "deaf") {
      sigset_t interrupts;
      sigemptyset(&interrupts);
      for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, sig);
      sigprocmask(SIG_BLOCK, &interrupts, nullptr);
      for (;;) ::pause();
    } else if (what == "signal") {
      ::signal(number, SIG_DFL);
      ::raise(number);
    } else if (what == "fail") {
      m.fail(number);
    } else if (what == "damage") {
      m.state().columns = 255;
    } else if (what == "rewrite") {
      std::ofstream(std::getenv("TR5_KEYS"), std::ios::trunc) << "not a key script at all\n";
      m.keyboard().wait();
    }
    return 0;
  });
}
