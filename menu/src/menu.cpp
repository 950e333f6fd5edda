// The launcher's main flow: start-up, then one page after the other, under
// one failure policy.
#include "launcher.h"

namespace menu {
namespace {

// Each page function returns the page to show after it; Page::end leaves the switch and is handed
// back unchanged.
Next show_page(Launcher& l, const Next& next) {
  switch (next.page) {
    case Page::MenuScreen: return MenuScreen(l);
    case Page::RequirementsCheck: return RequirementsCheck(l, next.entry);
    case Page::HandOver: return HandOver(l, next.entry);
    case Page::WriteProtectWarning: return WriteProtectWarning(l, next.entry);
    case Page::OfferScreen: return OfferScreen(l);
    case Page::VersionPopup: return VersionPopup(l);
    case Page::end: break;
  }
  return {Page::end};
}

}  // namespace

Next after_failure(const Next& failed, int code) {
  // The entry travels with the warning, so that a key there can start the same hand-over again.
  if (code == console::error::permission_denied && failed.page == Page::HandOver)
    return {Page::WriteProtectWarning, failed.entry};
  return {Page::MenuScreen};
}

void start_up(Launcher& l) {
  const bool present = settings_file_present(l.m);
  // The facts come before load_settings, which stores startup_mono in them; the other order would
  // overwrite it.
  l.facts = read_machine_facts(l.m);
  load_settings(l, present);
}

int run_pages(Launcher& l, Next next) {
  while (next.page != Page::end) {
    try {
      next = show_page(l, next);
    } catch (const console::Failure& failure) {
      // A throw skips the assignment above, so next still names the page that failed.
      next = after_failure(next, failure.code());
    }
  }
  return 0;
}

int run(console::Machine& m) {
  Launcher l(m);
  start_up(l);
  return run_pages(l, {Page::MenuScreen});
}

}  // namespace menu
