// The right half of the menu screen, and the version popup.
#include "launcher.h"

namespace menu {

void MagazineBanner(Launcher& l) {
  console::Screen& s = l.m.screen();
  s.color(l.colours.text, l.colours.background);
  s.print_line_at(2, 49, "Brascano Velcora TR 5");
  s.print_line_at(4, 51, "la prima rivista");
  s.print_at(5, 46, "con disco programmi da 3,5\"");
}

void AdvertPanel(Launcher& l) {
  console::Screen& s = l.m.screen();
  s.color(l.colours.list, l.colours.background);
  for (int k = 0; k < 17; ++k) {
    // Slots start to start + 16 fill rows 7 to 23; rows past the last slot are blanked so that the
    // former page does not show through.
    const int i = l.settings.advert_start + k;
    std::string line;
    if (i > kLastAdvertSlot) {
      line = blanks(36);
    } else {
      const std::string_view slot = l.adverts[static_cast<std::size_t>(i)];
      const auto length = static_cast<double>(console::text_length(slot));
      // The halves round to even: a slot of 20 gives 8 + 20 + 8 = 36 columns, one of 31 gives 2 +
      // 31 + 2 = 35.
      line = blanks(round_even((36 - length) / 2)) + std::string(slot) + blanks(round_even((35 - length) / 2));
    }
    s.print_line_at(7 + k, 42, line);
  }
  // Advanced after drawing, so the saved value is the next page to show: 1, then 18, then 1 again.
  l.settings.advert_start = static_cast<std::int16_t>(l.settings.advert_start + 17);
  if (l.settings.advert_start > kLastAdvertSlot) l.settings.advert_start = 1;
}

Next VersionPopup(Launcher& l) {
  // Drawn over the menu, which the return to MenuScreen repaints after any key.
  PopupBox(l, 10, 27, 16, 53);
  console::Screen& s = l.m.screen();
  s.print_line_at(12, 35, " TR 5  MENU");
  s.print_line_at(13, 35, "Versione 1.1");
  s.print_line_at(14, 33, "di  " + std::string(version_author()));
  l.m.keyboard().wait();
  return {Page::MenuScreen};
}

}  // namespace menu
