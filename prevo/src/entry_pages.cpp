/*
 * Asks for the years and the gross salaries and stores the answers in the Session. Each field has
 * its own loop, which edits the text, checks it and asks again until it is acceptable. enter_years
 * stores the application year and the years of contribution. enter_salaries repeats the whole
 * salary page until one pass completes and then computes the pension, which also takes the years
 * of contribution, so enter_years has to come first.
 */
#include "entry_pages.h"

#include <string>

#include "console/numbers.h"
#include "fields.h"
#include "intro_pages.h"

namespace prevo {

namespace {

constexpr double kMostContributionYears = 40;
constexpr double kMonthsInYear = 12;

// DigitCheck::passes blanks this row, so a message must be printed after the check; it then stays
// visible until the next text is checked.
void message(console::Screen& screen, int col, std::string_view text) {
  screen.print_line_at(kMessageRow, col, text);
}

void draw_years_page(console::Screen& screen) {
  begin_page(screen);
  screen.print_line_at(3, 13, "             E' solo questione di anni             ");
  SeparatorLine::draw(screen, 6);
  screen.print_line_at(10, 5, "           Anno di presentazione della domanda: 19__             ");
  screen.print_line_at(12, 5, "           Anni di contribuzione (*)              __             ");
  screen.print_line_at(16, 10, " (*) Inserire i dati arrotondati ad anni interi.             ");
  SeparatorLine::draw(screen, 18);
}

std::string enter_application_year(Session& session) {
  console::Screen& screen = session.screen();
  for (;;) {
    // The editor is given the column before the field: 54 here, for a field in columns 55 and 56.
    // That is why the underscores are put back at 55.
    const std::string typed = FieldEditor(10, 54, 2).edit(session.machine);
    if (!DigitCheck::passes(screen, typed)) {
      screen.print_at(10, 55, "__");
      message(screen, 7, "    ATTENZIONE! ERRORE: indicare l'anno della domanda in cifre");
      continue;
    }
    // An empty text passes the digit check, so it needs a refusal of its own.
    if (typed.empty()) {
      message(screen, 5, "    ATTENZIONE: inserire l'anno di presentazione della domanda  ");
      continue;
    }
    // Any other year is kept as typed; the notice only says that the amounts are indicative.
    if (typed != "89") {
      screen.print_line_at(19, 7, "Il programma e' impostato per il calcolo delle pensioni del 1989.");
      screen.print_line_at(20, 7, "Per gli anni precedenti o seguenti  gli importi sono  indicativi.");
      screen.print_line_at(21, 7, blanks(62));
    }
    return typed;
  }
}

std::string enter_contribution_years(Session& session) {
  console::Screen& screen = session.screen();
  for (;;) {
    const std::string typed = FieldEditor(12, 54, 2).edit(session.machine);
    if (!DigitCheck::passes(screen, typed)) {
      screen.print_at(12, 55, "__");
      continue;
    }
    if (typed.empty()) {
      message(screen, 5, "       ATTENZIONE: inserire gli anni di contribuzione       ");
      continue;
    }
    if (typed == "0" || typed == "00") {
      screen.print_at(12, 55, "__");
      message(screen, 5, "    ATTENZIONE: indicare almeno un anno di contribuzione    ");
      continue;
    }
    // More than 40 years is cut down rather than refused: 45 comes back as "40", while 40 itself
    // goes through without the notice. The notice takes the place of the footnote on row 16.
    if (field_value(typed) > kMostContributionYears) {
      screen.print_line_at(16, 7, "L'anzianita' massima per il calcolo della pensione e' fissata a");
      screen.print_line_at(17, 7, "40 anni di contributi.                                     ");
      return "40";
    }
    return typed;
  }
}

// Amounts are typed in thousands, because the page prints a fixed ",000" behind each amount field.
void draw_salary_page(console::Screen& screen) {
  begin_page(screen);
  screen.print_line_at(2, 7, "  Inserisci  le retribuzioni lorde  (ricavate dai modelli O1/M)   ");
  screen.print_line_at(3, 7, "  degli ultimi cinque anni. In caso di lavoro non continuativo,  ");
  screen.print_line_at(4, 7, "  inserire le retribuzioni degli ultimi  60  mesi. Specificare,  ");
  screen.print_line_at(5, 7, "  per ciascun anno, anche i mesi retribuiti.                     ");
  SeparatorLine::draw(screen, 6);
  // The input positions in salary_page depend on this layout: year digits in columns 22-23, months
  // in 39-40, amount in 56-61, and line k on row 9 + 2 * (k - 1).
  screen.print_line_at(7, 5, "               anno             mesi              retribuzione   ");
  for (int k = 1; k <= kSalarySlots; ++k)
    screen.print_line_at(9 + 2 * (k - 1), 5, "               19__               __               ______,000    ");
}

enum class YearAnswer { typed, input_over };

// The year of a line; an empty year ends the input once something is counted.
YearAnswer enter_salary_year(Session& session, int row, std::string& year) {
  console::Screen& screen = session.screen();
  for (;;) {
    year = FieldEditor(row, 21, 2).edit(session.machine);
    if (!DigitCheck::passes(screen, year)) {
      screen.print_at(row, 22, "__");
      message(screen, 5, "       ATTENZIONE! ERRORE: indicare l'anno in cifre             ");
      continue;
    }
    if (!year.empty()) return YearAnswer::typed;
    // An empty year ends the input only if there is both a revalued amount and a paid month; each
    // missing part has its own message. On the first line the total is still zero, so at least one
    // salary must be entered.
    if (session.salaries.total_revalued > 0) {
      // Lines of 0 months alone leave nothing to average over.
      if (has_counted_months(session.salaries)) return YearAnswer::input_over;
      message(screen, 5, "    ATTENZIONE! ERRORE: inserire almeno un mese retribuito       ");
      continue;
    }
    message(screen, 5, "    ATTENZIONE! ERRORE: inserire almeno una retribuzione         ");
  }
}

double enter_salary_months(Session& session, int row) {
  console::Screen& screen = session.screen();
  for (;;) {
    const std::string months = FieldEditor(row, 38, 2).edit(session.machine);
    // The check stands first because it also clears the message row, which has to happen for an
    // empty text too.
    if (!DigitCheck::passes(screen, months) || months.empty()) {
      screen.print_at(row, 39, "__");
      message(screen, 5, "    ATTENZIONE: ERRORE! indicare i mesi in cifre               ");
      continue;
    }
    // Only more than 12 is refused. Zero months is a valid answer for a line, which is why the
    // months are examined again when the input ends.
    if (field_value(months) > kMonthsInYear) {
      screen.print_at(row, 39, "__");
      message(screen, 5, "           ERRORE - un anno contiene solo 12 mesi              ");
      continue;
    }
    return field_value(months);
  }
}

// Returns the text, not a number, because revalue_salary takes it in that form. An empty amount
// passes the digit check and is returned as it is.
std::string enter_salary_amount(Session& session, int row) {
  console::Screen& screen = session.screen();
  for (;;) {
    const std::string salary = FieldEditor(row, 55, 6).edit(session.machine);
    if (DigitCheck::passes(screen, salary)) return salary;
    screen.print_at(row, 56, "______");
    message(screen, 5, "    ATTENZIONE! ERRORE: indicare le retribuzioni in cifre      ");
  }
}

enum class PageOutcome { complete, start_again };

// Runs one pass over the page, reading year, months and amount for each line until an empty year
// or the last slot. start_again gives up the whole pass: the next call redraws the page and resets
// the salary entry, so earlier lines must be typed again.
PageOutcome salary_page(Session& session) {
  console::Screen& screen = session.screen();
  draw_salary_page(screen);
  reset_salary_entry(session.salaries);

  for (int k = 1; k <= kSalarySlots; ++k) {
    const int row = 9 + 2 * (k - 1);
    std::string year;
    if (enter_salary_year(session, row, year) == YearAnswer::input_over) return PageOutcome::complete;
    const double months = enter_salary_months(session, row);
    const std::string salary = enter_salary_amount(session, row);
    // Prints the amount again with its thousands separated. The format is eight characters wide
    // and fills columns 54 to 61, so the last digit meets the printed ",000": 25000 reads as
    // 25,000,000.
    screen.print_line_at(row, 54, console::format_using("#######,", {field_value(salary)}));

    const std::optional<double> revalued = revalue_salary(session.salaries, session.table, year, salary);
    // No value means that the year could not be revalued. The flag is lowered before the page is
    // retried, and the line is not recorded.
    if (!revalued) {
      session.salaries.year_not_in_table = false;
      show_out_of_range_page(session.machine);
      return PageOutcome::start_again;
    }
    // Recording comes after the revaluation has succeeded, as it needs the revalued amount.
    record_salary_line(session.salaries, k, year, months, field_value(salary), *revalued);
  }

  if (!has_counted_months(session.salaries)) {
    // Seven lines of 0 months: no average can be formed, so the lines go.
    message(screen, 5, "  ATTENZIONE: nessun mese retribuito. Premi INVIO e riscrivi i dati ");
    screen.locate(kMessageRow, 1);
    // The wait keeps the message readable; the next pass begins by clearing the screen.
    read_until_enter(session.machine.keyboard());
    return PageOutcome::start_again;
  }
  return PageOutcome::complete;
}

}  // namespace

void enter_years(Session& session) {
  draw_years_page(session.screen());
  session.application_year = enter_application_year(session);
  session.contribution_years = enter_contribution_years(session);
  // Holds the page until Enter, so that notices about the year or the 40-year limit can be read.
  wait_for_enter(session.machine);
}

void enter_salaries(Session& session) {
  // All the work is in the condition: each call is one complete attempt at the page.
  while (salary_page(session) == PageOutcome::start_again) {
  }
  wait_for_enter(session.machine);
  session.result = compute_pension(session.salaries, session.contribution_years);
}

}  // namespace prevo
