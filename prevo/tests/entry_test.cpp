// The years and salary pages: every field, every refusal and its message.
#include <gtest/gtest.h>

#include "harness.h"

namespace prevo::testing {
namespace {

// All 80 columns of a screen row, so a comparison with it from column 1 fails on a single stray
// character.
const std::string kBlankRow(80, ' ');

// 89 and 35 pass the checks of the years page, and years() also sends the Enter that answers its
// prompt, so the next key in a script lands in the first salary field.
std::string to_salary_page() { return colour_mode() + to_years_page() + years("89", "35"); }

TEST(YearsPage, Layout) {
  const PrevoRun p = run_prevo(colour_mode() + to_years_page() + snap("years"));
  const console::Snapshot& s = p.snap("years");
  expect_shown(s, {{3, 13, "             E' solo questione di anni             "}});
  EXPECT_EQ(s.text_at(6, 4, 71), repeat("─", 71));
  expect_shown(s, {
      {10, 5, "           Anno di presentazione della domanda: 19__             "},
      {12, 5, "           Anni di contribuzione (*)              __             "},
      {16, 10, " (*) Inserire i dati arrotondati ad anni interi.             "}});
  EXPECT_EQ(s.text_at(18, 4, 71), repeat("─", 71));
  // Column 55 is the first blank of "19__": the row text starts at column 5 and has 50 characters
  // before the underscores. The 19 is already on the page, so scripts type just the last two
  // digits.
  EXPECT_EQ(s.cursor_row, 10);
  EXPECT_EQ(s.cursor_col, 55);
  EXPECT_TRUE(s.cursor_visible);
}

// One refused entry for expect_refusal. The years and salary pages share the type because a
// refusal looks alike on both: the field returns to underscores and row 23 carries the message.
struct FieldCase {
  const char* name;
  std::string typed;  // script steps on the field
  int row, col;       // where the field is shown again
  // Must be ASCII, since its size() in bytes is taken as its width in columns.
  std::string shown;
  int message_col;
  std::string message;  // row 23 from message_col; empty: row 23 blank
};

// googletest finds this overload through the namespace of its argument and prints the case name on
// a failure instead of the raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// The case typed on the page the script `to_page` leads to.
void expect_refusal(const std::string& to_page, const FieldCase& c) {
  // The snapshot directly follows the Enter that ends `typed`, so the message is read before
  // another key can change the page.
  const PrevoRun p = run_prevo(to_page + c.typed + snap("after"));
  const console::Snapshot& s = p.snap("after");
  EXPECT_EQ(s.text_at(c.row, c.col, static_cast<int>(c.shown.size())), c.shown);
  // An empty message is a real expectation, not a skipped check: the whole of row 23 must be
  // blank.
  if (c.message.empty()) {
    EXPECT_EQ(s.text_at(23, 1, 80), kBlankRow);
  } else {
    // The width is counted with text_length and not size(), because text_at takes screen columns
    // and a non-ASCII character fills several bytes.
    EXPECT_EQ(s.text_at(23, c.message_col, static_cast<int>(console::text_length(c.message))), c.message);
  }
}

class YearsRefusal : public ::testing::TestWithParam<FieldCase> {};

TEST_P(YearsRefusal, ShowsItsMessage) { expect_refusal(colour_mode() + to_years_page(), GetParam()); }

// The application year tells an empty field from one holding two blanks: the blanks get the "in
// cifre" message of "9O", which ends in the letter O. A letter in the contribution field empties
// it without a message, and "0" and "00" are refused alike. The contribution cases type a valid 89
// first to reach the second field. The case names become test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    YearsPage, YearsRefusal,
    ::testing::Values(
        FieldCase{"application_letter", field("9O"), 10, 55, "__", 7,
                  "    ATTENZIONE! ERRORE: indicare l'anno della domanda in cifre"},
        FieldCase{"application_two_blanks", field("  "), 10, 55, "__", 7,
                  "    ATTENZIONE! ERRORE: indicare l'anno della domanda in cifre"},
        FieldCase{"application_empty", field(""), 10, 55, "__", 5,
                  "    ATTENZIONE: inserire l'anno di presentazione della domanda  "},
        FieldCase{"contribution_letter", field("89") + field("a5"), 12, 55, "__", 5, ""},
        FieldCase{"contribution_empty", field("89") + field(""), 12, 55, "__", 5,
                  "       ATTENZIONE: inserire gli anni di contribuzione       "},
        FieldCase{"contribution_zero", field("89") + field("0"), 12, 55, "__", 5,
                  "    ATTENZIONE: indicare almeno un anno di contribuzione    "},
        FieldCase{"contribution_double_zero", field("89") + field("00"), 12, 55, "__", 5,
                  "    ATTENZIONE: indicare almeno un anno di contribuzione    "}),
    [](const auto& test) { return std::string(test.param.name); });

// The notice does not stop the input, so its absence is tested as well: 89 leaves row 19 blank and
// moves the cursor on to the contribution field at row 12.
TEST(YearsPage, AnotherApplicationYearShowsTheNotice) {
  const PrevoRun other = run_prevo(colour_mode() + to_years_page() + field("85") + snap("s"));
  expect_shown(other.snap("s"), {
      {19, 7, "Il programma e' impostato per il calcolo delle pensioni del 1989."},
      {20, 7, "Per gli anni precedenti o seguenti  gli importi sono  indicativi."}});
  const PrevoRun same = run_prevo(colour_mode() + to_years_page() + field("89") + snap("s"));
  EXPECT_EQ(same.snap("s").text_at(19, 4, 71), std::string(71, ' '));
  EXPECT_EQ(same.snap("s").cursor_row, 12);
  EXPECT_EQ(same.snap("s").cursor_col, 55);
}

// The contribution years reach the pension: 1260.11 for 35 years of the
// five-year example, in proportion for the others.
struct YearsCase {
  const char* name;
  // Text and not a number, because blanks matter here: " 5" has to count as 5.
  std::string typed;
  std::string pension;  // result page, columns 34-41
  // True when the notice of the 40-year maximum is expected in row 16, where the (*) note
  // otherwise stays.
  bool capped;
};

void PrintTo(const YearsCase& c, std::ostream* os) { *os << c.name; }

class ContributionYears : public ::testing::TestWithParam<YearsCase> {};

TEST_P(ContributionYears, ReachThePension) {
  const YearsCase& c = GetParam();
  const std::vector<Line> lines = {{"85", "12", "20000"}, {"86", "12", "21000"}, {"87", "12", "22000"},
                                   {"88", "12", "23000"}, {"89", "12", "24000"}};
  // "typed" is taken before the Enter that answers the prompt, while the note or notice is still
  // on the page. The Enter after salary_lines brings up the amount, so "result" has to come after
  // it.
  const PrevoRun p = run_prevo(colour_mode() + to_years_page() + field("89") + field(c.typed) + snap("typed") +
                        key("Enter") + salary_lines(lines) + key("Enter") + snap("result"));
  const console::Snapshot& typed = p.snap("typed");
  if (c.capped) {
    expect_shown(typed, {
        {16, 7, "L'anzianita' massima per il calcolo della pensione e' fissata a"},
        {17, 7, "40 anni di contributi."}});
  } else {
    expect_shown(typed, {{16, 10, " (*) Inserire i dati arrotondati ad anni interi."}});
  }
  expect_shown(typed, {{23, 18, "***** premere INVIO per continuare  *****"}});
  EXPECT_EQ(p.snap("result").text_at(11, 34, 8), c.pension);
}

// With 1260.11 for 35 years, 5 years give 1260.11 * 5 / 35 = 180.02, shown as 180, and 40 years
// give 1440.13, shown as 1,440. 45 must give the figure of 40. A single blank is accepted and
// counts as 0 years, unlike "0" or an empty field, which YearsRefusal expects to be refused.
INSTANTIATE_TEST_SUITE_P(YearsPage, ContributionYears,
                         ::testing::Values(YearsCase{"five", "5", "     180", false},
                                           YearsCase{"forty", "40", "   1,440", false},
                                           YearsCase{"capped", "45", "   1,440", true},
                                           YearsCase{"one_blank", " ", "       0", false},
                                           YearsCase{"blank_and_digit", " 5", "     180", false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SalaryPage, Layout) {
  const PrevoRun p = run_prevo(to_salary_page() + snap("salaries"));
  const console::Snapshot& s = p.snap("salaries");
  expect_shown(s, {
      {2, 7, "  Inserisci  le retribuzioni lorde  (ricavate dai modelli O1/M)   "},
      {5, 7, "  per ciascun anno, anche i mesi retribuiti.                     "},
      {7, 5, "               anno             mesi              retribuzione   "}});
  // The seven entry lines stand on the odd rows 9 to 21. The row text starts at column 5, which
  // puts the year blanks at column 22, the months at 39 and the salary at 56, the positions used
  // by the tests below.
  for (int row = 9; row <= 21; row += 2)
    EXPECT_EQ(s.text_at(row, 5, 65), "               19__               __               ______,000    ") << row;
  EXPECT_EQ(s.cursor_row, 9);
  EXPECT_EQ(s.cursor_col, 22);
}

// A fixture of its own, since the tests of a parameterized suite run for every set of values
// attached to it, and these cases start from another page than those of YearsRefusal.
class SalaryRefusal : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SalaryRefusal, ShowsItsMessage) { expect_refusal(to_salary_page(), GetParam()); }

// An empty year is refused as the end of the input until there is something to calculate. With no
// salary, or with one left empty, the message asks for a salary; with 5000 typed against 0 months
// it asks for a paid month. In both later cases the first line stays accepted, so the empty field
// is the one in row 11. 13 is the first month count over the limit, while 0 is let through.
INSTANTIATE_TEST_SUITE_P(
    SalaryPage, SalaryRefusal,
    ::testing::Values(
        FieldCase{"year_letter", field("8x"), 9, 22, "__", 5,
                  "       ATTENZIONE! ERRORE: indicare l'anno in cifre             "},
        FieldCase{"year_empty_first", field(""), 9, 22, "__", 5,
                  "    ATTENZIONE! ERRORE: inserire almeno una retribuzione         "},
        FieldCase{"year_empty_after_zero_salary", field("88") + field("12") + field("") + field(""), 11, 22, "__", 5,
                  "    ATTENZIONE! ERRORE: inserire almeno una retribuzione         "},
        FieldCase{"months_empty", field("88") + field(""), 9, 39, "__", 5,
                  "    ATTENZIONE: ERRORE! indicare i mesi in cifre               "},
        FieldCase{"months_letter", field("88") + field("1a"), 9, 39, "__", 5,
                  "    ATTENZIONE: ERRORE! indicare i mesi in cifre               "},
        FieldCase{"months_thirteen", field("88") + field("13"), 9, 39, "__", 5,
                  "           ERRORE - un anno contiene solo 12 mesi              "},
        FieldCase{"salary_letter", field("88") + field("12") + field("12a"), 9, 56, "______", 5,
                  "    ATTENZIONE! ERRORE: indicare le retribuzioni in cifre      "},
        FieldCase{"only_zero_months", field("88") + field("0") + field("5000") + field(""), 11, 22, "__", 5,
                  "    ATTENZIONE! ERRORE: inserire almeno un mese retribuito       "}),
    [](const auto& test) { return std::string(test.param.name); });

// The salary is typed in thousands: 20000 stands before the fixed ",000" and reads 20,000,000. The
// check starts at column 54, two before the field, because a six-digit amount with its separator
// reaches back to column 55.
TEST(SalaryPage, SalaryIsShownAgainWithThousands) {
  const PrevoRun p = run_prevo(to_salary_page() + field("88") + field("0") + field("20000") + snap("s"));
  const console::Snapshot& s = p.snap("s");
  expect_shown(s, {{9, 54, "  20,000,000"}, {9, 39, "0_"}});
  EXPECT_EQ(s.cursor_row, 11);
  EXPECT_EQ(s.cursor_col, 22);
}

TEST(SalaryPage, FullFieldWaitsForEnterOrTheLeftArrow) {
  // Plain "keys" steps are used here because field() would add an Enter, and the test needs the
  // field still open. The seventh digit is dropped and the cursor waits at column 62, just past
  // the field. Left then erases the 6, so typing 9 gives 123,459.
  const PrevoRun p = run_prevo(to_salary_page() + field("89") + field("12") + "keys 1234567\n" + snap("full") + key("Left") +
                        snap("erased") + "keys 9\n" + key("Enter") + snap("done"));
  const console::Snapshot& full = p.snap("full");
  expect_shown(full, {{9, 56, "123456"}, {9, 62, ",000"}});
  EXPECT_EQ(full.cursor_col, 62);
  const console::Snapshot& erased = p.snap("erased");
  expect_shown(erased, {{9, 56, "12345 "}});
  EXPECT_EQ(erased.cursor_col, 61);
  expect_shown(p.snap("done"), {{9, 54, " 123,459"}});
}

// An erased position shows a blank and not its underscore, hence "19 _" after 8 and Left. The next
// digit fills that same position, giving "197_".
TEST(SalaryPage, LeftArrowOnAnEmptyFieldDoesNothing) {
  const PrevoRun p = run_prevo(to_salary_page() + key("Left") + snap("empty") + "keys 8\n" + key("Left") + snap("erased") +
                        "keys 7\n" + snap("retyped"));
  expect_shown(p.snap("empty"), {{9, 20, "19__"}});
  EXPECT_EQ(p.snap("empty").cursor_col, 22);
  expect_shown(p.snap("erased"), {{9, 20, "19 _"}});
  EXPECT_EQ(p.snap("erased").cursor_col, 22);
  expect_shown(p.snap("retyped"), {{9, 20, "197_"}});
}

TEST(SalaryPage, YearOutsideTheTableStartsThePageAgain) {
  // The year 65 is let through when typed, and the warning page appears only once the salary of
  // its line is confirmed. "keys x5" and Esc then check that this page reacts to nothing but
  // Enter.
  const PrevoRun p = run_prevo(to_salary_page() + field("85") + field("12") + field("20000") + field("65") + field("12") +
                        field("1000") + snap("out") + "keys x5\n" + key("Esc") + snap("still") + key("Enter") +
                        snap("again") + salary_lines({{"89", "12", "24000"}}) + key("Enter") + field("s") +
                        snap("detail1"));
  const console::Snapshot& out = p.snap("out");
  expect_shown(out, {
      {5, 8, "                    **   ATTENZIONE   **                        "},
      {7, 5, "  Il programma rileva soltanto le retribuzioni degli anni tra il "},
      {8, 5, "  1970 e il 1989.  "}});
  EXPECT_EQ(out.text_at(10, 4, 71), repeat("─", 71));
  expect_shown(out, {{23, 5, "               Premi INVIO e riscrivi i dati.                     "}});
  EXPECT_EQ(out.cursor_row, 23);
  EXPECT_EQ(out.cursor_col, 1);
  // Rows are numbered from 1 but the text array from 0, hence row - 1.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(p.snap("still").text[row - 1], out.text[row - 1]) << row;

  const console::Snapshot& again = p.snap("again");
  expect_shown(again, {
      {9, 5, "               19__               __               ______,000    "},
      {11, 5, "               19__               __               ______,000    "}});

  // The 85 line went with the page.
  const console::Snapshot& d1 = p.snap("detail1");
  // With 1989 alone in row 7, the rule follows in row 8 and the total in row 9 is 24,000. A
  // surviving 85 line would push both down a row and raise the total.
  expect_shown(d1, {
      {7, 5, " 1989"},
      {8, 59, "──────────────"},
      {9, 62, " 24,000"}});
}

TEST(SalaryPage, YearsNotInTheTable) {
  // 69 and 90 lie just outside the table at either end, and 05 is far from both.
  for (const char* year : {"69", "90", "05"}) {
    const PrevoRun p = run_prevo(to_salary_page() + field(year) + field("12") + field("1000") + snap("out"));
    SCOPED_TRACE(year);
    expect_shown(p.snap("out"), {{5, 28, "**   ATTENZIONE   **"}});
  }
}

TEST(SalaryPage, ZeroMonthsAloneCannotEndTheInput) {
  // The bare Enter is the empty year that gets refused. The 88 line stays recorded, so the 89 line
  // goes in the second row and both salaries enter the total: 5,000 + 1,000 = 6,000.
  const PrevoRun p = run_prevo(to_salary_page() + field("88") + field("0") + field("5000") + key("Enter") +
                        salary_lines({{"89", "12", "1000"}}) + key("Enter") + snap("result") + field("s") +
                        snap("detail1") + key("Enter") + snap("detail2"));
  // 6000 over 12 months: 1384.6 a week, shown with 52 weeks.
  expect_shown(p.snap("detail1"), {
      {7, 10, "      0"},
      {7, 62, "  5,000"},
      {10, 62, "  6,000"}});
  // Only the 12 months of the 89 line make weeks: 6,000 over 52 is 115.38 a week, shown as 115.
  expect_shown(p.snap("detail2"), {{7, 68, "  52"}, {9, 61, "    115"}});
}

TEST(SalaryPage, SevenLinesOfZeroMonthsAreTypedAgain) {
  std::vector<Line> zero(7, Line{"88", "0", "1000"});
  std::string script = to_salary_page();
  // salary_lines is not used because it would add the Enter of the prompt, and the message must be
  // captured before that key. After the seventh line no empty year can be typed, so the lack of
  // paid months is reported at once and Enter clears the page.
  for (const Line& l : zero) script += field(l.year) + field(l.months) + field(l.salary);
  const PrevoRun p = run_prevo(script + snap("message") + key("Enter") + snap("again"));
  EXPECT_EQ(p.snap("message").text_at(23, 5, 68),
            "  ATTENZIONE: nessun mese retribuito. Premi INVIO e riscrivi i dati ");
  expect_shown(p.snap("again"), {{9, 5, "               19__               __               ______,000    "}});
  EXPECT_EQ(p.snap("again").text_at(23, 1, 80), kBlankRow);
}

TEST(SalaryPage, SeventhLineEndsTheInputAndLinesPastSixtyMonthsCountForNothing) {
  std::vector<Line> seven;
  for (const char* year : {"83", "84", "85", "86", "87", "88", "89"}) seven.push_back({year, "12", "10000"});
  // For seven lines salary_lines sends no empty year, only the Enter of the prompt. The years 83
  // to 87 fill 5 * 12 = 60 months, so 88 and 89 add nothing: the rule stands directly under 1987
  // and the weeks are 5 * 52 = 260.
  const PrevoRun p = run_prevo(to_salary_page() + salary_lines(seven) + key("Enter") + field("s") + snap("detail1") +
                        key("Enter") + snap("detail2"));
  const console::Snapshot& d1 = p.snap("detail1");
  expect_shown(d1, {{11, 5, " 1987"}, {12, 59, "──────────────"}});
  // 14164 + 12752 + 11761 + 11106 + 10532 over the first five lines.
  expect_shown(d1, {{13, 62, " 60,315"}});
  expect_shown(p.snap("detail2"), {{7, 68, " 260"}});
}

}  // namespace
}  // namespace prevo::testing
