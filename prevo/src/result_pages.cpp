/*
 * Shows the finished pension and, on request, the salaries and bands behind it. The three
 * functions only read the session, so `salaries` and `result` must be filled before they are
 * called. A page first prints a template line with blanks and a fixed ",000", then prints the
 * amount over it at a matching column. Amounts too wide for their mask move left, and
 * `print_thousands` and `print_labelled_thousands` take care of that.
 */
#include "result_pages.h"

#include <algorithm>
#include <string>

#include "console/cp437.h"
#include "console/numbers.h"
#include "fields.h"

namespace prevo {

namespace {

// The frame's right side stands at column 75.
constexpr int kInsideRight = 74;

// Where an amount starts: at its column, or as far left as keeps it inside
// the frame, so that a figure too wide for its mask reads whole and the
// frame stays whole.
int amount_column(int col, const std::string& text) {
  // The 14 characters of "%8,012,392,000" at column 62 would end on 75 and hit the frame; 75 - 14
  // = 61 lets them end on 74. The cast keeps the subtraction signed and gives `std::min` two
  // values of one type.
  return std::min(col, kInsideRight + 1 - static_cast<int>(console::text_length(text)));
}

// Amounts are in thousands of lire: ",000" follows right behind the figure,
// so a figure too wide for its mask still reads whole ("%8,012,392,000").
std::string thousands(std::string_view mask, double value, std::string_view tail = ",000") {
  return console::format_using(mask, {value}) + std::string(tail);
}

void print_thousands(console::Screen& screen, int row, int col, std::string_view mask, double value,
                     std::string_view tail = ",000") {
  // The column depends on the length of the whole text, tail included, so the text has to be built
  // first.
  const std::string text = thousands(mask, value, tail);
  screen.print_line_at(row, amount_column(col, text), text);
}

// A "Lire" label and its amount, moved left together when the amount grows.
void print_labelled_thousands(console::Screen& screen, int row, std::string_view label, double value,
                              std::string_view tail) {
  constexpr int kLabelCol = 55, kAmountCol = 61;
  const std::string text = thousands("######,", value, tail);
  // An amount of 16 characters, tail included, starts at 75 - 16 = 59 instead of 61, so the shift
  // is 2 and the label moves from 55 to 53. The amount is printed last because the label holds its
  // own ",000", which the tail covers.
  const int shift = kAmountCol - amount_column(kAmountCol, text);
  screen.print_line_at(row, kLabelCol - shift, label);
  screen.print_line_at(row, kAmountCol - shift, text);
}

}  // namespace

// Shows the page in two steps, heading first and amount after Enter, then asks whether the details
// are wanted.
bool show_result_page(Session& session) {
  console::Screen& screen = session.screen();
  const ColourScheme& colours = session.colours;
  begin_page(screen);
  // Goes by single years: one salary above 41886 is enough for this heading. `show_band_details`
  // goes by the weekly average instead, so an entry with one high year and several low ones can
  // get this heading and still have a single band.
  if (!session.salaries.over_ceiling) {
    screen.print_line_at(3, 10, "                  Arrivano i soldi                          ");
    SeparatorLine::draw(screen, 5);
  } else {
    screen.print_line_at(2, 7, "                      RISERVATO  AI  VIP                    ");
    screen.print_line_at(4, 7, " Una o piu' retribuzioni risultano superiori al 'tetto' Inps.");
    screen.print_line_at(5, 7, " In questo  caso  il  calcolo  viene  'frazionato' per fasce.");
    SeparatorLine::draw(screen, 6);
  }
  screen.print_line_at(10, 10, "La tua pensione e' di                     ");
  // Holds the figure back until Enter; the amount and the question are printed only afterwards.
  wait_for_enter(session.machine);

  screen.print_line_at(12, 47, " Lire al mese");
  colours.apply(screen, Role::highlight);
  // Lays columns 32 to 45 down in the highlight colours. The mask's eight places start at 34, so
  // the tail of the amount falls on the ",000" already there, in columns 42 to 45.
  screen.print_line_at(11, 32, "          ,000");
  print_thousands(screen, 11, 34, "#######,", session.result.monthly_pension);
  colours.apply(screen, Role::normal);
  SeparatorLine::draw(screen, 16);
  screen.print_line_at(15, 4, "(importo mensile indicizzato)                              ");
  screen.print_line_at(18, 7, "             Ti interessa controllare il meccanismo?     ");
  screen.print_line_at(20, 7, "                                            s/n  _       ");

  // The field stands on the underscore of the line above (7 + 49 = 56). An arrow as first key is
  // passed over without the message.
  const ChoiceField question{
      .row = 20,
      .col = 56,
      .accepted = "sSnN",
      .message = "***     ATTENZIONE -   rispondere  s / n       ***      ",
      .ignore_extended_first = true,
      .blanks_after_enter = 65,
  };
  const char answer = question.ask(session.machine);
  return answer == 's' || answer == 'S';
}

// Lists at most seven lines on rows 7 to 13, so the rule and the total reach row 15 at the latest
// and stay above the separator on row 17.
void show_salary_details(Session& session) {
  console::Screen& screen = session.screen();
  const SalaryEntry& entry = session.salaries;
  begin_page(screen);
  screen.print_line_at(2, 14, "              Quanto valgono oggi          ");
  SeparatorLine::draw(screen, 3);
  screen.print_line_at(4, 5, "                            retr.annuale                retr.annuale");
  screen.print_line_at(5, 5, " Anno  n.sett.                 percepita                  rivalutata");

  // Slot 1 always; the list stops at the first slot with nothing revalued.
  int row = 7;
  for (int k = 0; k < kSalarySlots; ++k) {
    const SalaryLine& line = entry.lines[static_cast<std::size_t>(k)];
    // A slot left at zero by the reset ends the list, and so does a line that lay wholly beyond
    // the 60 months.
    if (k > 0 && line.revalued == 0) break;
    // Three characters and 67 blanks fill columns 5 to 74, the inside of the frame; the typed year
    // then goes to column 8, right behind the "19".
    screen.print_line_at(row, 5, " 19" + blanks(67));
    // The typed text is held in code page 437, whereas the screen functions take UTF-8.
    screen.print_line_at(row, 8, console::cp437::to_utf8(line.year_text));
    // 12 months give 51.96 and are shown as 52.
    screen.print_line_at(row, 10, console::format_using("######,", {shown_weeks(line.months)}));
    print_thousands(screen, row, 34, "######,", line.salary);
    print_thousands(screen, row, 62, "######,", line.revalued);
    ++row;
  }
  screen.print_line_at(row, 59, "──────────────");
  ++row;
  screen.print_line_at(row, 23, "Retribuzione totale rivalutata");
  print_thousands(screen, row, 62, "######,", entry.total_revalued);
  SeparatorLine::draw(screen, 17);
  wait_for_enter(session.machine);
}

void show_band_details(Session& session) {
  console::Screen& screen = session.screen();
  const ColourScheme& colours = session.colours;
  const SalaryEntry& entry = session.salaries;
  const PensionResult& r = session.result;
  // Must be the same test as in `compute_pension`: at 805 or below, `band_rest` and `band_quota`
  // are all zero and there is nothing to list.
  const bool in_bands = r.weekly_average > kBandOneLimit;

  begin_page(screen);
  screen.print_line_at(2, 17, in_bands ? "               Il vip in fasce             "
                                       : "          I numeri segreti dell'Inps  ");
  SeparatorLine::draw(screen, 3);
  screen.print_line_at(5, 5, "  Retribuzione ultimi cinque anni");
  print_labelled_thousands(screen, 5, "Lire         ,000 :", entry.total_revalued, ",000 :");
  screen.print_line_at(7, 5, "  Periodo considerato (in settimane)");
  screen.print_line_at(7, 57, "                =");
  screen.print_line_at(7, 68, console::format_using("###,", {shown_weeks(entry.total_months)}));
  screen.print_line_at(9, 5, "  Retribuzione Media settimanale (R.M.S.)");
  print_labelled_thousands(screen, 9, "Lire         ,000", r.weekly_average, ",000");
  SeparatorLine::draw(screen, 10);

  if (!in_bands) {
    // The rate is 15384 / 10000000 written with a decimal comma. It applies to one week, so the
    // pension is R.M.S. times rate times the contribution weeks, as the footnote hints.
    screen.print_line_at(13, 5, "                R.M.S.            Rendimento(*)     Pensione mensile");
    screen.print_line_at(16, 5, "           L.       ,000          0,0015384        Lire");
    print_thousands(screen, 16, 18, "######,", r.weekly_average);
    colours.apply(screen, Role::highlight);
    print_thousands(screen, 16, 62, "######,", r.monthly_pension);
  } else {
    const double rest1 = r.band_rest[0];
    const double rest2 = r.band_rest[1];
    const double rest3 = r.band_rest[2];
    screen.print_line_at(12, 5, "Frazionamento       R.M.S.        Rendimento(*)        Quota mensile");

    // The 805,000 here and the 266,000 below are plain text and must change together with
    // `kBandOneLimit` and `kBandWidth`.
    screen.print_line_at(14, 5, "  1 fascia     L.    805,000      0,0015384        Lire");
    print_thousands(screen, 14, 62, "######,", r.band_quota[0]);

    screen.print_line_at(15, 5, "  2 fascia     L.    266,000      0,0011538        Lire");
    // The template shows a full band, and a band only partly filled is printed over it. For an
    // average of 900, `rest1` is 95 and replaces the 266.
    if (rest1 <= kBandWidth) print_thousands(screen, 15, 22, "######,", rest1);
    print_thousands(screen, 15, 62, "######,", r.band_quota[1]);

    if (rest2 != 0) {
      screen.print_line_at(16, 5, "  3 fascia     L.    266,000      0,000961538      Lire");
      if (rest2 <= kBandWidth) print_thousands(screen, 16, 22, "######,", rest2);
      print_thousands(screen, 16, 62, "######,", r.band_quota[2]);
    }
    // The last band has no upper limit, so its amount is the remainder itself: 163 for an average
    // of 1500.
    if (rest2 != 0 && rest3 != 0) {
      screen.print_line_at(17, 5, "  4 fascia     L.       ,000      0,00076923       Lire");
      print_thousands(screen, 17, 22, "######,", rest3);
      print_thousands(screen, 17, 62, "######,", r.band_quota[3]);
    }

    screen.print_line_at(18, 20, "─────────────");
    screen.print_line_at(19, 5, "R.M.S. totale  L.");
    screen.print_line_at(18, 56, "──────────────────");
    // The average is the sum of the band amounts above the rule, just as the pension is the sum of
    // the quotas.
    print_thousands(screen, 19, 22, "######,", r.weekly_average);
    screen.print_line_at(19, 39, "Pensione mensile Lire");
    colours.apply(screen, Role::highlight);
    print_thousands(screen, 19, 62, "######,", r.monthly_pension);
  }
  // Ends the highlight that both branches leave in force, before the footnote is printed.
  colours.apply(screen, Role::normal);
  screen.print_line_at(21, 4, "(*) per ogni settimana di contribuzione.");
  wait_for_enter(session.machine);
}

}  // namespace prevo
