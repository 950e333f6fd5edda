// The title page, its menu and the dispatch to the three actions.
#include <array>
#include <string>

#include "console/cp437.h"
#include "console/frame.h"
#include "console/numbers.h"
#include "figure_files.h"
#include "locations.h"
#include "plotfrac.h"
#include "zoom.h"

namespace plotfrac {

namespace {

// The label must be 41 columns wide: with two blanks on both sides it fills the 45 columns between
// the frame's bars, and a shorter one would pull the right bar inwards. Accented letters take more
// than one byte in UTF-8, so count characters, not bytes.
struct MenuEntry {
  const char* text;  // 41 characters
  std::array<const char*, 5> description;
};

// The order is the dispatch order: case n in main_menu acts for element n - 1 here, so moving an
// entry means moving its case too.
const std::array<MenuEntry, 4> kEntries = {{
    {" Zoom sull'insieme di Mandelbrot         ",
     {" Permette di selezionare una porzione    ", " dell'insieme di Mandelbrot e di ingran- ",
      " dire la stessa. E' consigliabile sele-  ", " zionare le porzioni di confine che sono ",
      " quelle più interessanti.                "}},
    {" Zoom su di una figura creata            ",
     {" Permette di ingrandire porzioni di un   ", " grafico ottenuto zoomando l'insieme di  ",
      " Mandelbrot. E' quindi possibile otte-   ", " nere ingrandimenti successivi.          ",
      "                                         "}},
    {" Continuazione di una figura già iniziata",
     {" Permette di riprendere un grafico non   ", " finito e di continuarlo dal punto in    ",
      " cui lo si aveva lasciato. (dato che la  ", " creazione di una figura è molto lunga   ",
      " questa funzione è piuttosto utile)      "}},
    {"              F  I  N  E                 ", {"", "", "", "", ""}},
}};

// Entries sit on the even rows 4, 6, 8 and 10, one for each element of kEntries.
constexpr int kFirstRow = 4;
constexpr int kLastRow = 10;

// Gives the 1-based entry of a menu row: row 4 is 4 / 2 - 1 = 1 and row 10 is 4. Lookups in
// kEntries subtract one more.
int entry_of_row(int row) { return row / 2 - 1; }

using console::FrameLine;
using console::repeat;

void draw_title_page(console::Screen& screen) {
  screen.set_mode(console::VideoMode::text80);
  screen.color(15, 0);
  screen.clear();
  screen.print_at(1, 10, frame_top(FrameLine::single, 45));
  screen.print_at(2, 10, std::string("│      - -  L'INSIEME DI MANDELBROT  - -      │█    di ") + kAuthor);
  screen.print_at(3, 61, "Per Brascano Velcora");
  screen.print_at(3, 10, frame_rule(FrameLine::single, FrameLine::doubled, 45, FrameLine::single) + "█");
  // The odd row below an entry gets plain sides, so the loop ends on row 11 and the bottom edge
  // fits on row 12.
  for (int row = kFirstRow; row <= kLastRow; row += 2) {
    screen.print_at(row, 10, std::string("│  ") + kEntries[entry_of_row(row) - 1].text + "  │█");
    screen.print_at(row + 1, 10, frame_side(FrameLine::single, 45) + "█");
  }
  screen.print_at(5, 73, "\x18");
  screen.print_at(6, 65, "    Selezione");
  screen.print_at(7, 73, "\x19");
  screen.print_at(10, 65, "<┘  Conferma");
  screen.print_at(12, 10, frame_bottom(FrameLine::single, 45) + "█");
  screen.print_at(13, 11, repeat("▀", 47));
}

// Repaints 43 columns from column 12, which leaves the frame's bars alone. The colours stay set
// afterwards, so callers switch back to 7 on 0 themselves.
void print_entry(console::Screen& screen, int row, int foreground, int background) {
  screen.color(foreground, background);
  screen.print_at(row, 12, std::string(" ") + kEntries[entry_of_row(row) - 1].text + " ");
}

// Called only after an arrow key has moved the selection, so the title page first shows without
// this box. The empty lines of the last entry are printed too, because they replace the text of
// the entry shown before.
void draw_description(console::Screen& screen, int row) {
  screen.print_at(15, 10, frame_top(FrameLine::single, 45));
  const MenuEntry& entry = kEntries[entry_of_row(row) - 1];
  for (int line = 0; line < 5; ++line)
    screen.print_at(16 + line, 10,
                    console::format_using("│ \\                                         \\ │", {entry.description[line]}));
  screen.print_at(21, 10, frame_bottom(FrameLine::single, 45));
}

// Waits on the menu; returns the row of the entry confirmed with Enter.
int choose_entry(console::Machine& m) {
  auto& screen = m.screen();
  // Must match the row main_menu highlights before the call, or the first move would leave two
  // entries lit.
  int selected = kLastRow;
  int previous = kLastRow;
  for (;;) {
    const console::Key key = m.keyboard().wait();
    if (key.is(console::keys::enter)) return selected;
    if (key.is_extended(console::keys::up)) {
      selected = selected == kFirstRow ? kLastRow : selected - 2;
    } else if (key.is_extended(console::keys::down)) {
      selected = selected == kLastRow ? kFirstRow : selected + 2;
    } else {
      continue;
    }
    print_entry(screen, previous, 15, 0);
    print_entry(screen, selected, 0, 7);
    screen.color(7, 0);
    previous = selected;
    draw_description(screen, selected);
  }
}

// One pass of the program: the title page, a choice, its action.
Page main_menu(console::Machine& m) {
  auto& screen = m.screen();
  m.at(location::title);
  draw_title_page(screen);
  print_entry(screen, kLastRow, 0, 7);
  const int entry = entry_of_row(choose_entry(m));
  screen.color(7, 0);
  switch (entry) {
    case 1:
      return zoom_on_overview(m);
    case 2:
      return load_figure(m, LoadFor::zoom);
    case 3:
      return load_figure(m, LoadFor::continuation);
    default:
      screen.color(7, 0);
      screen.clear();
      screen.set_mode(console::VideoMode::text80);
      return Page::end;
  }
}

Page show_page(console::Machine& m, Page page) {
  switch (page) {
    case Page::main_menu: return main_menu(m);
    case Page::end: break;
  }
  return Page::end;
}

}  // namespace

// Shows pages until one returns Page::end. Actions return the page to show next, so going back to
// the menu is another turn of the loop, not a nested call. The result is 0 even when an action
// ended the program after an error.
int run(console::Machine& m) {
  Page page = Page::main_menu;
  while (page != Page::end) page = show_page(m, page);
  return 0;
}

}  // namespace plotfrac
