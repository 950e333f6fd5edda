#pragma once
// The page's display: the one header of the web display, for the display
// factory and the page's main.
#include <memory>
#include <string>

#include "shared/key_script.h"
#include "console/display.h"
#include "console/state.h"

namespace console {
class Machine;
}

namespace console::web {

// The page shows every machine of its cycle, as tr5 shows the programs it
// starts: the display is the one of a program attached to a running tr5.
// A non-empty `script` plays at its own pace, the page's keys held meanwhile.
std::unique_ptr<Display> make_page_display(Machine& machine, KeyScript script);

// Test mode: the headless display on its virtual clock, which lets the page
// look in now and then (to stay responsive) and hands it each snapshot as
// it is taken; no snapshot files are written.
std::unique_ptr<Display> make_page_headless_display(Machine& machine, KeyScript script, std::string snapshots_dir);

// Shows `machine` on the page while it lives (tr5's, for the whole cycle).
// Its end, which comes before the machine's, leaves the page showing its
// last screen from a copy of the page's own.
class ShownOnPage {
 public:
  explicit ShownOnPage(Machine& machine);
  ~ShownOnPage();
  ShownOnPage(const ShownOnPage&) = delete;
  ShownOnPage& operator=(const ShownOnPage&) = delete;

 private:
  Machine& machine_;
};

}  // namespace console::web
