// The launcher's main flow: start-up, then one page after the other, under
// one failure policy.
#include "launcher.h"

namespace menu {
namespace {

Next run_page(Launcher& l, const Next& next) {
  switch (next.page) {
    case Page::menu_screen: return MenuScreen(l);
    case Page::requirements: return RequirementsCheck(l, next.entry);
    case Page::hand_over: return HandOver(l, next.entry);
    case Page::write_protect: return WriteProtectWarning(l, next.entry);
    case Page::offer: return OfferScreen(l);
    case Page::version: return VersionPopup(l);
    case Page::end: break;
  }
  return {Page::end};
}

}  // namespace

Next after_failure(const Next& failed, int code) {
  if (code == console::error::permission_denied && failed.page == Page::hand_over)
    return {Page::write_protect, failed.entry};
  return {Page::menu_screen};
}

void start_up(Launcher& l) {
  const bool present = settings_file_present(l.m);
  l.facts = read_machine_facts(l.m);
  load_settings(l, present);
}

int run_pages(Launcher& l, Next next) {
  while (next.page != Page::end) {
    try {
      next = run_page(l, next);
    } catch (const console::Failure& failure) {
      next = after_failure(next, failure.code());
    }
  }
  return 0;
}

int run(console::Machine& m) {
  Launcher l(m);
  start_up(l);
  return run_pages(l, {Page::menu_screen});
}

}  // namespace menu
