// The menu screen, its key loop and the box every popup is drawn with.
#include "console/numbers.h"
#include "launcher.h"

namespace menu {
namespace {

constexpr double kAdvertSeconds = 18;
constexpr double kDaySeconds = 86400;

void draw_frame(Launcher& l) {
  console::Screen& s = l.m.screen();
  s.color(l.colours.frame, l.colours.background);
  // The frame is 79 columns wide: 1 + 38 + 1 + 38 + 1, with the divider in column 40.
  s.print_line_at(1, 1, frame_top(FrameLine::doubled, 38, FrameLine::single, 38));
  for (int row = 2; row <= 23; ++row) {
    s.print_at(row, 1, vertical_line(FrameLine::doubled));
    s.print_at(row, 40, vertical_line(FrameLine::single));
    s.print_line_at(row, 79, vertical_line(FrameLine::doubled));
  }
  s.print_at(24, 1, frame_bottom(FrameLine::doubled, 38, FrameLine::single, 38));
  // The two rules come after the vertical lines because their end pieces replace the line
  // characters in columns 1, 40 and 79.
  s.print_at(19, 1, frame_rule(FrameLine::doubled, FrameLine::single, 38, FrameLine::single));
  s.print_at(6, 40, frame_rule(FrameLine::single, FrameLine::single, 38, FrameLine::doubled));
}

void draw_instructions(Launcher& l) {
  console::Screen& s = l.m.screen();
  s.color(l.colours.text, l.colours.background);
  s.print_at(20, 4, "usa le frecce per ");
  s.print_at(21, 4, "selezionare il programma.");
  s.print_at(22, 4, "RETURN per confermare.");
  s.print_at(23, 4, "Premi <C>olore o <M>onocromatico.");
}

void draw_issue(Launcher& l) {
  console::Screen& s = l.m.screen();
  s.color(l.colours.issue, l.colours.background);
  const auto number = static_cast<float>(l.issue.number);
  const auto width = static_cast<double>(console::text_length(console::str_single(number)));
  // Centres on the width without the trailing blank: " 5" is 2 wide, so the text starts at column
  // 16 - 1 = 15.
  s.print_at(2, round_even(16 - width / 2), "Numero " + console::print_single(number));
  const auto date = static_cast<double>(console::text_length(l.issue.date));
  s.print_at(3, round_even(19 - date / 2), l.issue.date);
}

void draw_title(Launcher& l, int entry, int foreground, int background) {
  l.m.screen().color(foreground, background);
  l.m.screen().print_at(7 + entry, 10, l.table[entry].title);
}

// Inverse video: colour 0 on the text colour as background.
void draw_highlight(Launcher& l) { draw_title(l, l.selection, 0, l.colours.text); }

void show_next_advert(Launcher& l) {
  AdvertPanel(l);
  l.advert_shown_at = l.m.clock().timer();
}

bool advert_due(Launcher& l) {
  double elapsed = l.m.clock().timer() - l.advert_shown_at;
  // Shown at 86395 and read at 10, the difference is -86385; a day added gives 15 seconds, so the
  // advert is not yet due.
  if (elapsed < 0) elapsed += kDaySeconds;  // the clock passed midnight
  return elapsed > kAdvertSeconds;
}

}  // namespace

// Extended keys carry their scan code and plain keys their character code. The flag must be
// checked with the code, since 80 is cursor down in one set and the letter P in the other.
std::optional<MenuKey> read_menu_key(console::Machine& m) {
  std::optional<console::Key> key = m.keyboard().poll();
  if (!key) return std::nullopt;
  if (key->extended()) return MenuKey{key->scan, true};
  return MenuKey{key->code, false};
}

// The corners are inclusive: left 27 and right 53 leave 25 columns inside. A box without width or
// height draws nothing. The warning colours stay set, and the version popup prints its text in
// them.
void PopupBox(Launcher& l, int top, int left, int bottom, int right) {
  if (right - left <= 0 || bottom - top <= 0) return;
  console::Screen& s = l.m.screen();
  s.color(l.colours.warning, l.colours.background);
  const int w = right - left - 1;
  s.print_line_at(top, left, frame_top(FrameLine::single, w));
  for (int row = top + 1; row <= bottom - 1; ++row) s.print_line_at(row, left, frame_side(FrameLine::single, w));
  s.print_at(bottom, left, frame_bottom(FrameLine::single, w));
}

// Redraws everything from a cleared screen, puts the selection back on the first entry and turns
// the advert by one page, so each return to the menu shows another advert page.
void draw_menu_screen(Launcher& l) {
  console::Screen& s = l.m.screen();
  s.set_mode(console::VideoMode::text80);
  s.color(l.colours.clear, l.colours.background);
  s.clear();
  draw_frame(l);
  draw_instructions(l);
  draw_issue(l);
  for (int entry = 0; entry <= kLast; ++entry) draw_title(l, entry, l.colours.list, l.colours.background);
  l.selection = 0;
  draw_highlight(l);
  MagazineBanner(l);
  show_next_advert(l);
}

Next MenuScreen(Launcher& l) {
  draw_menu_screen(l);
  // The loop polls instead of waiting for a key, so that the advert can turn while nobody types.
  for (;;) {
    if (advert_due(l)) show_next_advert(l);
    std::optional<MenuKey> key = read_menu_key(l.m);
    if (!key) continue;
    if (key->code == 13) {
      // The subscription and the last entry have no requirements to check and skip that page.
      if (l.selection == kSubscriptionEntry) return {Page::OfferScreen};
      if (l.selection == kLast) return {Page::HandOver, kLast};
      return {Page::RequirementsCheck, l.selection};
    }
    // The old title loses its highlight before the selection can change; the call at the end of
    // the loop marks the new one, or the same one again if the key did nothing.
    draw_title(l, l.selection, l.colours.list, l.colours.background);
    const bool up = key->extended ? key->code == 72 : key->code == 56;
    const bool down = key->extended ? key->code == 80 : key->code == 50;
    // At either end the key falls through and the selection stays, without wrapping round.
    if (l.selection > 0 && up) {
      --l.selection;
    } else if (l.selection < kLast && down) {
      ++l.selection;
    } else if (!key->extended && (key->code == 'c' || key->code == 'C')) {
      l.settings.mono = 0;
      // The change needs a full redraw, hence the return to the same page. facts.startup_mono
      // keeps its value from start-up.
      l.colours = apply_palette(l.settings.mono);
      return {Page::MenuScreen};
    } else if (!key->extended && (key->code == 'm' || key->code == 'M')) {
      l.settings.mono = 1;
      l.colours = apply_palette(l.settings.mono);
      return {Page::MenuScreen};
    } else if (key->extended && key->code == 113) {
      return {Page::VersionPopup};
    }
    draw_highlight(l);
  }
}

}  // namespace menu
