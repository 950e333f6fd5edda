#include "page_displays.h"

#include <emscripten.h>

#include "console/futex.h"
#include "console/machine.h"
#include "console/snapshot.h"
#include "headless/headless_display.h"
#include "page_monitor.h"
#include "realtime/realtime_display.h"
#include "shared/redraw.h"

extern "C" {
// page_host.js: hands a snapshot's JSON to the page.
void tr5_host_snapshot(const char* name, const char* json);
}

namespace console::web {

namespace {

// Yielding changes nothing the run can see: its clock is virtual. The
// snapshots go to the page as they are taken, not into files.
class PageHeadlessDisplay : public HeadlessDisplay {
 public:
  PageHeadlessDisplay(Machine& machine, KeyScript script) : HeadlessDisplay(machine, std::move(script), "") {}

  void wait(double deadline, bool wake_on_key) override {
    yield_processor();
    HeadlessDisplay::wait(deadline, wake_on_key);
  }

 protected:
  void found_empty(KeyRead read) override {
    yield_processor();
    HeadlessDisplay::found_empty(read);
  }

  void snapshot_taken(const Snapshot& snapshot) override {
    tr5_host_snapshot(snapshot.name.c_str(), snapshot_json(snapshot).c_str());
  }
};

// The page looks at the screen on the blink's clock (the page's own, which
// is performance.now()). A loop that has rested sleeps to the page's next
// look: its poll and the blink's paint share one wake of the page, and what
// it draws then is seen no later than a resting native window shows it.
class PageRealtimeDisplay : public realtime::RealtimeDisplay {
 public:
  using RealtimeDisplay::RealtimeDisplay;

 protected:
  double resting_sleep() override {
    // Just past the look, so that the page finds the blink due.
    return shared::seconds_to_next_blink(emscripten_get_now() / 1000) + 0.001;
  }
};

}  // namespace

ShownOnPage::ShownOnPage(Machine& machine) : machine_(machine) { page_monitor().show(machine.state()); }

ShownOnPage::~ShownOnPage() {
  // What was printed last is in the copy, as the machine's end would leave it.
  machine_.screen().flush_glyphs();
  page_monitor().keep_last_state();
}

std::unique_ptr<Display> make_page_display(Machine& machine, KeyScript script) {
  std::unique_ptr<realtime::ScriptPlayer> player;
  if (!script.steps.empty()) player = std::make_unique<realtime::ScriptPlayer>(machine.state(), std::move(script));
  return std::make_unique<PageRealtimeDisplay>(machine.state(), nullptr, &machine.screen(), std::move(player));
}

std::unique_ptr<Display> make_page_headless_display(Machine& machine, KeyScript script, std::string) {
  return std::make_unique<PageHeadlessDisplay>(machine, std::move(script));
}

}  // namespace console::web
