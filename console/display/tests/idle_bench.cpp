// An idle program for measuring the host load of a real display:
//   display_idle_bench wait|poll SECONDS
// "wait" waits for a key; "poll" is the menu's advert loop (a non-waiting
// read and a look at the clock, again and again). Run it with TR5_DISPLAY
// set and /usr/bin/time around it (see measure_idle.sh).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/machine.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: display_idle_bench wait|poll SECONDS\n");
    return 2;
  }
  const std::string mode = argv[1];
  const double seconds = std::atof(argv[2]);
  return console::run_program("idle", [&](console::Machine& m) {
    m.screen().print_at(12, 30, mode == "wait" ? "attesa di un tasto" : "ciclo di lettura");
    if (mode == "wait") {
      m.keyboard().wait_for(seconds);
    } else {
      const double end = m.clock().timer() + seconds;
      while (m.clock().timer() < end)
        if (m.keyboard().poll()) break;
    }
    return 0;
  });
}
