/*
 * Paints fixed text pages by row and column, both counted from 1. The draw functions only paint
 * and return, so their callers in prevo.cpp must follow them with the field, menu or Enter wait
 * that the page needs. The two show functions take the whole machine, because they also block on
 * the keyboard until Enter. Text takes the colours in force when it is printed, so the order of
 * `apply`, `clear` and print calls decides how a page looks.
 */
#include "intro_pages.h"

#include <string>
#include <vector>

#include "block_letters.h"

namespace prevo {

// The underscore of the choice row falls on row 14, column 46, where `ask_colour_scheme` places
// its field; if one moves, the other must follow.
void draw_colour_question(console::Screen& screen) {
  screen.clear();
  screen.print_line_at(5, 18, repeat("█", 40));
  static const char* const kRows[] = {
      "▌                                      ▐",  "▌          CON O SENZA COLORE ?        ▐",
      "▌                                      ▐ ", "▌    Batti la scelta:                  ▐ ",
      "▌                                      ▐ ", "▌    <C>olore                          ▐ ",
      "▌    <M>onocromatico                   ▐ ", "▌                                      ▐ ",
      "▌             scelta   ══>  _          ▐ ", "▌                                      ▐ ",
      "▌                                      ▐ ",
  };
  // Eleven texts fill rows 6 to 16, so the lower bar on row 17 closes the box right under them.
  int row = 6;
  for (const char* text : kRows) screen.print_line_at(row++, 18, text);
  screen.print_line_at(17, 18, repeat("▀", 40));
}

void draw_title_page(console::Screen& screen, const ColourScheme& colours) {
  // The role comes before the clear because clearing fills the screen with the current colours;
  // the other way round, the title background would show only behind printed text.
  colours.apply(screen, Role::title);
  screen.clear();
  int row = 3;
  for (const std::string& text : title_top_rows()) screen.print_line_at(row++, 4, text);
  // Monochrome sets no colour before the category page.
  if (colours.colour) colours.apply(screen, Role::normal);

  // The blanks run up to the title area of rows 11-14.
  screen.print_line_at(11, 2, repeat("▄", 27) + blanks(38));
  // Ten rows, 12 to 21. The choice stands on row 20 with its underscore on column 29, the position
  // of the field in `title_page`; the 46 blanks behind it run from column 30 to 75.
  const std::vector<std::string> edge = {
      "▌Tutti i calcoli per chi va",
      "▌in   pensione   quest'anno",
      "▌",
      "▌",
      "▌",
      "▌",
      "▌         Per saperne di piu'   1",
      "▌         Per uscire            2",
      "▌             scelta  ══>  _" + blanks(46),
      "▌",
  };
  row = 12;
  for (const std::string& text : edge) screen.print_line_at(row++, 2, text);

  // The blanks of row 11 end at column 66, one short of where this lettering starts.
  row = 11;
  for (const std::string& text : title_middle_rows()) screen.print_line_at(row++, 67, text);
  row = 16;
  for (const std::string& text : title_bottom_rows()) screen.print_line_at(row++, 58, text);
  screen.print_line_at(21, 76, "█");

  // The lower edge comes in three pieces: half blocks on columns 2 to 41, the 22-character credit
  // on 44 to 65, and eleven half blocks on 66 to 76, the last of them under the single block of
  // row 21.
  screen.print_line_at(22, 2, repeat("▀", 40));
  screen.print_line_at(22, 44, kAuthorCredit);
  screen.print_line_at(22, 66, repeat("▀", 11));
}

// Leaves the box without entries; `category_page` calls `CategoryMenu::choose` afterwards, so this
// page must be on the screen first.
void draw_category_page(console::Screen& screen) {
  screen.clear();
  screen.clear();
  PageFrame::draw(screen);
  screen.print_line_at(3, 23, "Cosi' il calcolo della tua pensione");
  SeparatorLine::draw(screen, 4);
  // The width counts the inside only: 32 plus two corners reach from column 30 to 63, the column
  // of the right side below.
  screen.print_line_at(5, 30, frame_top(FrameLine::doubled, 32));
  for (int row = 6; row <= 12; ++row) {
    screen.print_at(row, 30, vertical_line(FrameLine::doubled));
    screen.print_line_at(row, 63, vertical_line(FrameLine::doubled));
  }
  screen.print_line_at(13, 30, frame_bottom(FrameLine::doubled, 32));
}

// The underscore on row 21 falls on column 44 (5 + 39), which the field in `notice_page` repeats.
void draw_notice_page(console::Screen& screen) {
  begin_page(screen);
  screen.print_line_at(3, 26, "S O L O   I N D I C A T I V O ");
  SeparatorLine::draw(screen, 5);
  static const char* const kRows[] = {
      "                 Per la tua  categoria vigono                  ",
      "                 norme speciali. Il programma                  ",
      "                 e' dedicato al calcolo della                  ",
      "                 pensione   dei    dipendenti                 ",
      "                 privati  iscritti  all'Inps.                 ",
      "                 Puo'  pero'  dare   un'utile                ",
      "                 indicazione    per    tutti.                ",
  };
  int row = 8;
  for (const char* text : kRows) screen.print_line_at(row++, 8, text);
  SeparatorLine::draw(screen, 17);
  screen.print_line_at(18, 8, "                 Per andare avanti         1              ");
  screen.print_line_at(19, 8, "                 Per tornare al menu       2              ");
  screen.print_line_at(21, 5, "                         scelta   ══>  _                       ");
}

void draw_explanation_page(console::Screen& screen, const ColourScheme& colours) {
  begin_page(screen);
  screen.print_line_at(3, 18, "        Il conto torna per tutti                   ");
  SeparatorLine::draw(screen, 5);
  screen.print_line_at(7, 7, " Tutte le pensioni dell'Inps (vecchiaia, anzianita', invalidita',");
  screen.print_line_at(8, 7, " inabilita' e superstiti) si  basano  sullo  stesso  meccanismo.");
  SeparatorLine::draw(screen, 10);
  screen.print_line_at(11, 7, " Questo programma e' particolarmente indicato per le pensioni di");
  // Highlight covers just the two column headings. The role stays in force until changed, so
  // without the switch back to normal the table below would be highlighted too.
  colours.apply(screen, Role::highlight);
  screen.print_line_at(13, 27, "Vecchiaia");
  screen.print_line_at(13, 52, "Anzianita'");
  colours.apply(screen, Role::normal);
  screen.print_line_at(15, 5, "   contributi      almeno 15 anni          almeno 35 anni   ");
  screen.print_line_at(17, 5, "   eta'            60 anni per l'uomo      eta' inferiore a ");
  screen.print_line_at(18, 5, "                   55 per la donna         quella della vecchiaia");
  screen.print_line_at(20, 7, " Per chi non ha raggiunto questi limiti, il calcolo  indica  la ");
  screen.print_line_at(21, 7, " pensione teoricamente maturata.                           ");
}

// Takes the place of the page that was up, so a caller that wants its own page back must draw it
// again. The years in the text are those of `RevaluationTable` and have to change with it.
void show_out_of_range_page(console::Machine& machine) {
  console::Screen& screen = machine.screen();
  begin_page(screen);
  screen.print_line_at(5, 8, "                    **   ATTENZIONE   **                        ");
  screen.print_line_at(7, 5, "  Il programma rileva soltanto le retribuzioni degli anni tra il ");
  screen.print_line_at(8, 5, "  1970 e il 1989.                                                ");
  SeparatorLine::draw(screen, 10);
  screen.print_line_at(23, 5, "               Premi INVIO e riscrivi i dati.                     ");
  // Printing moves the cursor, so it is parked only after the last line, just before the wait.
  screen.locate(23, 1);
  read_until_enter(machine.keyboard());
}

void show_closing_page(console::Machine& machine) {
  console::Screen& screen = machine.screen();
  begin_page(screen);
  screen.print_line_at(2, 10, "          Quattro chiacchiere prima di chiudere          ");
  SeparatorLine::draw(screen, 3);
  // Rows are stored with their texts because the paragraphs are set apart by empty rows (7, 12 and
  // 15), which a running counter could not skip.
  static const std::pair<int, const char*> kRows[] = {
      {5, " Note tecniche     Per esigenze  di  memoria, gli  importi  sono "},
      {6, "                   arrotondati alle mille lire.                 "},
      {8, " Situazioni        Il programma  e'  applicabile  alle  pensioni"},
      {9, " previste          dirette.  Per   quelle  di  riversibilita'  o"},
      {10, "                   indirette il calcolo  differisce  secondo  il"},
      {11, "                   numero dei superstiti.                         "},
      {13, " Indicizzazione    Scatto annuale per dinamica salariale. Scatti"},
      {14, "                   semestrali per costo vita.                    "},
      {16, " Pagamento         L' Inps   paga  le   pensioni  in  sei   rate  "},
      {17, "                   bimestrali anticipate.                        "},
  };
  for (const auto& [row, text] : kRows) screen.print_line_at(row, 7, text);
  SeparatorLine::draw(screen, 19);
  screen.print_line_at(20, 7, "Nota: Questo programma e' destinato ad uso esclusivamente didat- ");
  screen.print_line_at(21, 7, "tico. Per  approfondire, si vedano le leggi 297/1982 e 160/1988.  ");
  screen.print_line_at(23, 7, "    **    Premere INVIO per tornare al menu iniziale     **       ");
  screen.locate(23, 3);
  // Other keys leave the page as it is; only Enter returns to the caller, which goes on to the
  // title page.
  read_until_enter(machine.keyboard());
}

}  // namespace prevo
