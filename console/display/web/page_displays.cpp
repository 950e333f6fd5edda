#include "page_displays.h"

#include "../headless/headless_display.h"
#include "../realtime/realtime_display.h"
#include "console/futex.h"
#include "console/machine.h"

namespace console::web {

namespace {

// Yielding changes nothing the run can see: its clock is virtual.
class PageHeadlessDisplay : public HeadlessDisplay {
 public:
  using HeadlessDisplay::HeadlessDisplay;

  void wait(double deadline, bool wake_on_key) override {
    yield_processor();
    HeadlessDisplay::wait(deadline, wake_on_key);
  }

 protected:
  void found_empty(KeyRead read) override {
    yield_processor();
    HeadlessDisplay::found_empty(read);
  }
};

}  // namespace

std::unique_ptr<Display> make_page_display(Machine& machine) {
  return std::make_unique<realtime::RealtimeDisplay>(machine.state(), nullptr, &machine.screen());
}

std::unique_ptr<Display> make_page_headless_display(Machine& machine, KeyScript script, std::string snapshots_dir) {
  return std::make_unique<PageHeadlessDisplay>(machine, std::move(script), std::move(snapshots_dir));
}

}  // namespace console::web
