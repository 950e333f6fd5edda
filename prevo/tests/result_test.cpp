// The result and detail pages of the worked examples, typed as a user would.
#include <gtest/gtest.h>

#include "harness.h"

namespace prevo::testing {
namespace {

// A line holds the year, the months and the salary in thousands of lire: "20000" reads 20,000,000
// on the detail page, and 12 months count as 52 weeks.
const std::vector<Line> kFiveYears = {
    {"85", "12", "20000"}, {"86", "12", "21000"}, {"87", "12", "22000"}, {"88", "12", "23000"}, {"89", "12", "24000"}};
// The months add up to 66, so the last line keeps only 6 of its 12: 6 + 4 x 12 + 6 = 60.
const std::vector<Line> kAcrossTheCap = {{"84", "6", "30000"},  {"85", "12", "45000"}, {"86", "12", "50000"},
                                         {"87", "12", "52000"}, {"88", "12", "55000"}, {"89", "12", "60000"}};
const std::vector<Line> kOverCeiling = {{"88", "12", "40000"}, {"89", "12", "43000"}};
// Revalued, these salaries average 1,643,000 a week: 805,000, 266,000 and 266,000 fill three bands
// and 306,000 is left for the fourth.
const std::vector<Line> kFourBands = {
    {"85", "12", "80000"}, {"86", "12", "80000"}, {"87", "12", "80000"}, {"88", "12", "80000"}, {"89", "12", "80000"}};

// Both ends are included, and a mismatch does not stop the loop, so one run lists every wrong
// column.
void expect_attr(const console::Snapshot& s, int row, int from, int to, int attr) {
  for (int col = from; col <= to; ++col) EXPECT_EQ(s.attr_at(row, col), attr) << "(" << row << ", " << col << ")";
}

// `amount` leaves out the last three zeros and must be seven characters wide, leading blanks
// included: "  1,260" plus ",000" fills the 11 columns compared.
void expect_amount_highlighted(const console::Snapshot& s, int row, int col, const std::string& amount) {
  EXPECT_EQ(s.text_at(row, col, 11), amount + ",000");
  expect_attr(s, row, col, col + 10, kHighlightAttr);
}

// The figures chain through the pages: 117,015,000 / 260 weeks gives 450,000 once rounded to
// thousands, and 450,000 x 0.0015384 x 35 x 52 is about 1,259,950, shown as 1,260,000.
TEST(ResultPages, FiveFullYearsBelowTheBands) {
  const PrevoRun p = run_prevo(calculation("35", kFiveYears) + details_to_end());
  EXPECT_EQ(p.status(), 0);

  const console::Snapshot& before = p.snap("before_amount");
  expect_shown(before, {
      {3, 10, "                  Arrivano i soldi                          "},
      {10, 10, "La tua pensione e' di"}});
  EXPECT_EQ(before.text_at(11, 32, 14), std::string(14, ' '));
  expect_shown(before, {{23, 5, "             ***** premere INVIO per continuare  *****            "}});

  const console::Snapshot& result = p.snap("result");
  expect_shown(result, {{11, 32, "     1,260,000"}});
  // The highlight covers the padding as well as the digits; the cells on either side check that it
  // does not spill over.
  expect_attr(result, 11, 32, 45, kHighlightAttr);
  EXPECT_EQ(result.attr_at(11, 31), kNormalAttr);
  EXPECT_EQ(result.attr_at(11, 46), kNormalAttr);
  expect_shown(result, {
      {12, 47, " Lire al mese"},
      {15, 4, "(importo mensile indicizzato)"},
      {18, 20, "Ti interessa controllare il meccanismo?"},
      {20, 51, "s/n  _"}});
  // The prompt's six characters start at column 51, so column 56 is its underscore.
  EXPECT_EQ(result.cursor_row, 20);
  EXPECT_EQ(result.cursor_col, 56);

  const console::Snapshot& d1 = p.snap("detail1");
  expect_shown(d1, {{2, 14, "              Quanto valgono oggi          "}});
  const char* const years[] = {"85", "86", "87", "88", "89"};
  const char* const paid[] = {" 20,000", " 21,000", " 22,000", " 23,000", " 24,000"};
  // Older years are raised more: 20,000 becomes 23,522 (about 1.176 times) and 22,000 becomes
  // 23,170 (about 1.053 times), while 1988 and 1989 stay as paid.
  const char* const revalued[] = {" 23,522", " 23,323", " 23,170", " 23,000", " 24,000"};
  for (int i = 0; i < 5; ++i) {
    const int row = 7 + i;
    EXPECT_EQ(d1.text_at(row, 5, 5), std::string(" 19") + years[i]);
    EXPECT_EQ(d1.text_at(row, 10, 7), "     52");
    EXPECT_EQ(d1.text_at(row, 34, 11), std::string(paid[i]) + ",000");
    EXPECT_EQ(d1.text_at(row, 62, 11), std::string(revalued[i]) + ",000");
  }
  expect_shown(d1, {
      {12, 59, "──────────────"},
      {13, 23, "Retribuzione totale rivalutata"},
      {13, 62, "117,015,000"}});
  // Five lines take rows 7 to 11, the rule row 12 and the total row 13; a sixth line would push
  // the total into row 14.
  EXPECT_EQ(d1.text_at(14, 4, 71), std::string(71, ' '));

  const console::Snapshot& d2 = p.snap("detail2");
  expect_shown(d2, {
      {2, 17, "          I numeri segreti dell'Inps  "},
      {5, 55, "Lire  117,015,000 :"},
      {7, 68, " 260"},
      {9, 55, "Lire      450,000"},
      {13, 21, "R.M.S."},
      {16, 16, "L.    450,000          0,0015384        Lire"}});
  expect_amount_highlighted(d2, 16, 62, "  1,260");
  EXPECT_EQ(d2.attr_at(16, 61), kNormalAttr);
  // These 13 cells hold the heading "Frazionamento" when the amount is split into bands, so blanks
  // here mean the single-rate layout.
  EXPECT_EQ(d2.text_at(12, 5, 13), std::string(13, ' '));
  expect_shown(d2, {{21, 4, "(*) per ogni settimana di contribuzione."}});
  EXPECT_EQ(d2.attr_at(21, 4), kNormalAttr);

  expect_shown(p.snap("closing"), {{2, 20, "Quattro chiacchiere prima di chiudere"}});
  expect_shown(p.snap("title_again"), {{12, 3, "Tutti i calcoli per chi va"}});
}

// The weekly 1,102,000 splits into 805,000 + 266,000 + 31,000. Each share is multiplied by its own
// rate and by 40 x 52 weeks, then rounded: 805,000 x 0.0015384 x 2,080 gives 2,576,000, and 2,576
// + 638 + 62 = 3,276 thousand.
TEST(ResultPages, SixLinesAcrossTheSixtyMonthCap) {
  const PrevoRun p = run_prevo(calculation("40", kAcrossTheCap) + details_to_end());
  const console::Snapshot& result = p.snap("result");
  expect_shown(result, {
      {2, 29, "RISERVATO  AI  VIP"},
      {4, 8, "Una o piu' retribuzioni risultano superiori al 'tetto' Inps."}});
  EXPECT_EQ(result.text_at(6, 4, 71), repeat("─", 71));
  expect_shown(result, {{11, 32, "     3,276,000"}});

  // The salary of 1989 is listed as typed, but only half its year counts, so 30,000,000 goes into
  // the total.
  const console::Snapshot& d1 = p.snap("detail1");
  expect_shown(d1, {
      {7, 5, " 1984"},
      {7, 10, "     26"},
      {12, 5, " 1989"},
      {12, 10, "     26"},
      {12, 34, " 60,000,000"},
      {12, 62, " 30,000,000"},
      {13, 59, "──────────────"},
      {14, 62, "286,477,000"}});

  const console::Snapshot& d2 = p.snap("detail2");
  expect_shown(d2, {
      {2, 17, "               Il vip in fasce             "},
      {9, 61, "  1,102"},
      {12, 5, "Frazionamento"},
      {14, 5, "  1 fascia     L.    805,000      0,0015384        Lire    2,576,000"},
      {15, 5, "  2 fascia     L.    266,000      0,0011538        Lire      638,000"},
      {16, 5, "  3 fascia     L.     31,000      0,000961538      Lire       62,000"}});
  // The third band takes the last 31,000, so the row of a fourth must stay blank.
  EXPECT_EQ(d2.text_at(17, 5, 68), std::string(68, ' '));
  expect_shown(d2, {
      {18, 20, "─────────────"},
      {18, 56, "──────────────────"},
      {19, 5, "R.M.S. totale  L.  1,102,000"},
      {19, 39, "Pensione mensile Lire"}});
  expect_amount_highlighted(d2, 19, 62, "  3,276");
  expect_attr(d2, 14, 62, 72, kNormalAttr);
}

// One high salary brings up the notice, but the split depends on the average: 83,000,000 / 104
// weeks is 798,000, below the 805,000 of the first band. One rate then covers it all: 798,000 x
// 0.0015384 x 30 x 52 is about 1,915,000.
TEST(ResultPages, CeilingPassedWithoutBands) {
  const PrevoRun p = run_prevo(calculation("30", kOverCeiling) + details_to_end());
  const console::Snapshot& result = p.snap("result");
  expect_shown(result, {
      {2, 7, "                      RISERVATO  AI  VIP                    "},
      {5, 7, " In questo  caso  il  calcolo  viene  'frazionato' per fasce."}});
  EXPECT_EQ(result.text_at(3, 28, 16), std::string(16, ' '));
  expect_shown(result, {{11, 32, "     1,915,000"}});

  const console::Snapshot& d1 = p.snap("detail1");
  expect_shown(d1, {
      {8, 62, " 43,000,000"},
      {10, 62, " 83,000,000"},
      {9, 59, "──────────────"}});

  const console::Snapshot& d2 = p.snap("detail2");
  expect_shown(d2, {
      {2, 17, "          I numeri segreti dell'Inps  "},
      {7, 68, " 104"},
      {16, 16, "L.    798"}});
  expect_amount_highlighted(d2, 16, 62, "  1,915");
  EXPECT_EQ(d2.text_at(14, 5, 10), std::string(10, ' '));
}

TEST(ResultPages, AllFourBands) {
  const PrevoRun p = run_prevo(calculation("40", kFourBands) + details_to_end());
  expect_shown(p.snap("result"), {{11, 32, "     4,236,000"}});
  const console::Snapshot& d2 = p.snap("detail2");
  expect_shown(d2, {
      {16, 5, "  3 fascia     L.    266,000      0,000961538      Lire      532,000"},
      {17, 5, "  4 fascia     L.    306,000      0,00076923       Lire      490,000"}});
  expect_amount_highlighted(d2, 19, 62, "  4,236");
}

TEST(ResultPages, NoSkipsBothDetailPages) {
  // The snapshot is taken straight after the "n", so finding the closing page in it shows that no
  // detail page came between.
  const PrevoRun p = run_prevo(calculation("35", kFiveYears) + field("n") + snap("after") + key("Enter") + field("2"));
  EXPECT_EQ(p.status(), 0);
  EXPECT_FALSE(p.has_snap("detail1"));
  expect_shown(p.snap("after"), {{2, 20, "Quattro chiacchiere prima di chiudere"}});
}

// The line without a salary ends the printed list, so 1987 gets no row. Its revalued 10,532,000 is
// still in the total with the 10,000,000 of 1988, and all three lines count as weeks: 3 x 52 =
// 156.
TEST(ResultPages, ZeroSalaryStopsTheListButCountsInTheTotal) {
  const PrevoRun p = run_prevo(calculation("35", {{"88", "12", "10000"}, {"89", "12", ""}, {"87", "12", "10000"}}) +
                        details_to_end());
  const console::Snapshot& d1 = p.snap("detail1");
  expect_shown(d1, {
      {7, 5, " 1988"},
      {8, 59, "──────────────"},
      {9, 62, " 20,532,000"}});
  expect_shown(p.snap("detail2"), {{7, 68, " 156"}});
}

// Too wide for its mask, a figure shows in the overflow form and grows to
// the left, whole, so that the frame's column 75 stays whole.
TEST(ResultPages, AmountsTooWideForTheirMaskReadWholeInsideTheFrame) {
  struct Case {
    std::vector<Line> lines;
    std::vector<Shown> detail1, detail2;
  };
  // In the first case each revalued salary overflows columns 62 to 72; in the second 999,999,000
  // just fits and only the sum overflows. An overflowing figure on the first page ends at column
  // 74: "%8,012,392,000" has 14 characters and starts at 61, "%15,634,984,000" has 15 and starts
  // at 60.
  const Case cases[] = {
      {{{"70", "12", "999999"}, {"71", "12", "999999"}},
       {{7, 61, "%8,012,392,000"}, {8, 61, "%7,622,592,000"}, {10, 60, "%15,634,984,000"}},
       {{5, 52, "Lire  %15,634,984,000 :"}}},
      {{{"89", "12", "999999"}, {"88", "12", "999999"}},
       {{7, 62, "999,999,000"}, {8, 62, "999,999,000"}, {10, 61, "%1,999,998,000"}},
       {{5, 53, "Lire  %1,999,998,000 :"}}},
  };
  for (const Case& c : cases) {
    const PrevoRun p = run_prevo(calculation("40", c.lines) + details_to_end());
    for (const auto* page : {"detail1", "detail2"}) {
      const console::Snapshot& s = p.snap(page);
      // `page` is a char pointer, so the std::string makes this compare the letters and not the
      // addresses.
      expect_shown(s, page == std::string("detail1") ? c.detail1 : c.detail2);
      for (int row = 2; row <= 21; ++row) EXPECT_EQ(s.char_at(row, 75), "║") << page << " row " << row;
    }
  }
}

}  // namespace
}  // namespace prevo::testing
