// The arithmetic against the worked figures it must reproduce.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "pension.h"

namespace prevo {
namespace {

// Year and salary stay text because revalue_salary takes them as typed, while record_salary_line
// wants the months as a number.
struct TypedLine {
  const char* year;
  double months;
  const char* salary;
};

// Feeds the lines as the salary page does: revalue, then record in order.
SalaryEntry type_lines(const std::vector<TypedLine>& lines) {
  static const RevaluationTable table;
  SalaryEntry entry;
  reset_salary_entry(entry);
  // Slots count from 1, while entry.lines is indexed from 0: slot 6 is lines[5].
  int slot = 1;
  for (const TypedLine& l : lines) {
    // Revaluing comes first because it looks up the year, works on the whole salary and sets the
    // ceiling flag. Recording then applies the 60-month cap to the result.
    const std::optional<double> revalued = revalue_salary(entry, table, l.year, l.salary);
    // ADD_FAILURE lets the function go on, which it must as it returns a value; the ASSERT macros
    // work only in functions returning void. The unknown year is then recorded with 0.
    if (!revalued) ADD_FAILURE() << "year " << l.year << " not found";
    record_salary_line(entry, slot++, l.year, l.months, field_value(l.salary), revalued.value_or(0));
  }
  return entry;
}

// True when `value` shows the digits written, the rest cut off or rounded
// ("798.077..." stands for 798.07698).
::testing::AssertionResult starts_with(double value, const std::string& digits) {
  const std::size_t point = digits.find('.');
  // The number of decimals written sets the precision: "1260.111" compares three, and "0" compares
  // whole units only.
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
  const double scale = std::pow(10.0, decimals);
  char cut[64];
  char rounded[64];
  // The 1e-9 lifts a product lying a hair under a whole number, so that trunc does not lose its
  // last digit. For large products so small a step vanishes in a double, and the rounded text
  // makes the match.
  std::snprintf(cut, sizeof cut, "%.*f", decimals, std::trunc(value * scale + 1e-9) / scale);
  std::snprintf(rounded, sizeof rounded, "%.*f", decimals, value);
  if (digits == cut || digits == rounded) return ::testing::AssertionSuccess();
  char full[64];
  std::snprintf(full, sizeof full, "%.12f", value);
  return ::testing::AssertionFailure() << full << " does not begin with " << digits;
}

// One worked calculation, from the typed lines to the pension. Sums are numbers compared closely,
// while averages, rests, quotas and the pension are text, because starts_with needs to know how
// many digits were written.
struct Example {
  const char* name;
  std::vector<TypedLine> lines;
  const char* years;
  std::vector<double> revalued;  // per slot, after the cap
  double total_revalued;
  double total_months;
  // Set by a single revalued salary above 41886, whatever the average comes to.
  bool over_ceiling;
  const char* weekly_average;
  std::vector<const char*> rests;   // empty: not given
  std::vector<const char*> quotas;  // empty: not given
  const char* monthly_pension;
};

void PrintTo(const Example& c, std::ostream* os) { *os << c.name; }

// Built once, on the first call. The order matters, as CapLeavesSixMonthsOfTheLastLine takes the
// second example by its index.
const std::vector<Example>& examples() {
  // In the second example 6 + 4 * 12 = 54 months leave 6 for the last line, so 60000 counts as
  // 30000. Its average of 1101.834 is 296.834 over the first limit of 805, and the quotas 2575.897
  // + 638.374 + 61.669 add up to 3275.940. The last example passes the ceiling with 43000 but
  // averages only 798.077, so its bands stay at 0.
  static const std::vector<Example> all = {
      {"five_years_below_bands",
       {{"85", 12, "20000"}, {"86", 12, "21000"}, {"87", 12, "22000"}, {"88", 12, "23000"}, {"89", 12, "24000"}},
       "35",
       {23522, 23322.6, 23170.4, 23000, 24000},
       117015, 60, false, "450.0577", {"0", "0", "0"}, {"0", "0", "0", "0"}, "1260.111"},
      {"six_lines_cross_the_cap",
       {{"84", 6, "30000"}, {"85", 12, "45000"}, {"86", 12, "50000"}, {"87", 12, "52000"}, {"88", 12, "55000"},
        {"89", 12, "60000"}},
       "40",
       {38256, 52924.5, 55530, 54766.4, 55000, 30000},
       286476.9, 60, true, "1101.834", {"296.834", "30.834", "0"},
       {"2575.89696", "638.374464", "61.6686", "0"}, "3275.940"},
      {"all_four_bands",
       {{"85", 12, "80000"}, {"86", 12, "80000"}, {"87", 12, "80000"}, {"88", 12, "80000"}, {"89", 12, "80000"}},
       "40",
       {94088, 88848, 84256, 80000, 80000},
       427192, 60, true, "1643.046", {}, {"2575.89696", "638.374464", "531.99974464", "489.6735"}, "4235.944"},
      {"over_ceiling_without_bands",
       {{"88", 12, "40000"}, {"89", 12, "43000"}},
       "30",
       {40000, 43000},
       83000, 24, true, "798.077", {"0", "0", "0"}, {"0", "0", "0", "0"}, "1915.308"},
  };
  return all;
}

class WorkedExample : public ::testing::TestWithParam<Example> {};

TEST_P(WorkedExample, GivesTheFiguresWritten) {
  const Example& ex = GetParam();
  const SalaryEntry entry = type_lines(ex.lines);
  for (std::size_t i = 0; i < ex.revalued.size(); ++i)
    EXPECT_NEAR(entry.lines[i].revalued, ex.revalued[i], 1e-9) << "slot " << i + 1;
  EXPECT_NEAR(entry.total_revalued, ex.total_revalued, 1e-9);
  EXPECT_EQ(entry.total_months, ex.total_months);
  EXPECT_EQ(entry.over_ceiling, ex.over_ceiling);

  const PensionResult r = compute_pension(entry, ex.years);
  EXPECT_TRUE(starts_with(r.weekly_average, ex.weekly_average));
  // The loops follow the expected lists, so an example that leaves its rests empty has none
  // compared.
  for (std::size_t i = 0; i < ex.rests.size(); ++i)
    EXPECT_TRUE(starts_with(r.band_rest[i], ex.rests[i])) << "rest" << i + 1;
  for (std::size_t i = 0; i < ex.quotas.size(); ++i)
    EXPECT_TRUE(starts_with(r.band_quota[i], ex.quotas[i])) << "quota" << i + 1;
  EXPECT_TRUE(starts_with(r.monthly_pension, ex.monthly_pension));
  EXPECT_EQ(r.contribution_weeks, field_value(ex.years) * 52);
}

INSTANTIATE_TEST_SUITE_P(Pension, WorkedExample, ::testing::ValuesIn(examples()),
                         [](const auto& test) { return std::string(test.param.name); });

// Only the counted months and the revalued amount are cut: the typed salary stays at 60000. The
// weeks shown for 6 months are 6 * 4.33 = 25.98, not half of 52.
TEST(Pension, CapLeavesSixMonthsOfTheLastLine) {
  const SalaryEntry entry = type_lines(examples()[1].lines);
  EXPECT_EQ(entry.lines[5].months, 6);
  EXPECT_EQ(entry.lines[5].salary, 60000);
  EXPECT_EQ(entry.lines[5].year_text, "89");
  EXPECT_EQ(shown_weeks(entry.lines[5].months), 25.98);
}

TEST(Pension, SixtyMonthsExactlyCutsNothing) {
  const SalaryEntry entry = type_lines({{"85", 12, "1000"}, {"86", 24 - 12, "1000"}, {"87", 12, "1000"},
                                        {"88", 12, "1000"}, {"89", 12, "1000"}});
  EXPECT_EQ(entry.total_months, 60);
  EXPECT_EQ(entry.lines[4].months, 12);
  EXPECT_EQ(entry.lines[4].revalued, 1000);
}

TEST(Pension, LineAfterSixtyMonthsCountsForNothingButCanPassTheCeiling) {
  SalaryEntry entry = type_lines({{"85", 12, "1000"}, {"86", 12, "1000"}, {"87", 12, "1000"},
                                  {"88", 12, "1000"}, {"89", 12, "1000"}});
  // The flag must be clear beforehand, or the last check could not show that the sixth line set
  // it.
  ASSERT_FALSE(entry.over_ceiling);
  const double before = entry.total_revalued;
  const RevaluationTable table;
  const std::optional<double> revalued = revalue_salary(entry, table, "89", "50000");
  ASSERT_TRUE(revalued);
  record_salary_line(entry, 6, "89", 12, 50000, *revalued);
  EXPECT_EQ(entry.total_months, 60);
  EXPECT_EQ(entry.total_revalued, before);
  EXPECT_EQ(entry.lines[5].months, 0);
  EXPECT_EQ(entry.lines[5].revalued, 0);
  EXPECT_EQ(entry.lines[5].salary, 50000);
  EXPECT_TRUE(entry.over_ceiling);
}

// 88 and 89 have the coefficient 10000, which means a factor of 1, so the typed salary is itself
// the value compared. 41886 must come first, because both calls share one entry and its flag.
TEST(Pension, CeilingIsStrictlyAbove41886) {
  const RevaluationTable table;
  SalaryEntry entry;
  EXPECT_EQ(revalue_salary(entry, table, "88", "41886"), 41886);
  EXPECT_FALSE(entry.over_ceiling);
  EXPECT_EQ(revalue_salary(entry, table, "89", "41887"), 41887);
  EXPECT_TRUE(entry.over_ceiling);
}

TEST(Pension, CeilingUsesTheWholeYearBeforeTheMonthCap) {
  // 84 at 33000 revalues to 42081.6: above the ceiling though only 1 month counts.
  const SalaryEntry entry = type_lines({{"84", 1, "33000"}});
  // 33000 * 1.2752 = 42081.6. The typed 33000 is below 41886, so this also shows that the revalued
  // amount is the one compared.
  EXPECT_TRUE(entry.over_ceiling);
}

TEST(Pension, WeeklyAverageOfExactly805UsesNoBands) {
  // Find a total whose average comes to 805 exactly in doubles.
  SalaryEntry entry;
  entry.total_months = 1;
  // The average formula turned round for one month. Rounding may keep this total from giving 805
  // exactly, so the loop tries it and its neighbouring doubles, moving up one step at a time.
  double total = 805.0 * 4333333 / 1000000;
  bool found = false;
  for (int step = 0; step < 64 && !found; ++step) {
    for (double candidate : {total, std::nextafter(total, 0.0), std::nextafter(total, 1e9)}) {
      // The same grouping as the average expects, dividing before multiplying, since another order
      // could round differently and miss 805.
      if ((candidate / 4333333) * 1000000 == 805) {
        total = candidate;
        found = true;
        break;
      }
    }
    if (!found) total = std::nextafter(total, 1e9);
  }
  ASSERT_TRUE(found);
  entry.total_revalued = total;
  const PensionResult r = compute_pension(entry, "40");
  EXPECT_EQ(r.weekly_average, 805);
  EXPECT_EQ(r.band_rest, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(r.band_quota, (std::array<double, 4>{0, 0, 0, 0}));
  // 2080 is 40 * 52 weeks. The parentheses fix the order of rounding, which matters because the
  // comparison is exact.
  EXPECT_EQ(r.monthly_pension, ((805.0 * 2080) * 15384) / 10000000);

  // The next double up is enough to open the bands. The first quota stays at the pension of
  // exactly 805, and the excess goes into the first rest.
  entry.total_revalued = std::nextafter(total, 1e9);
  const PensionResult above = compute_pension(entry, "40");
  EXPECT_GT(above.weekly_average, 805);
  EXPECT_GT(above.band_rest[0], 0);
  EXPECT_EQ(above.band_quota[0], ((805.0 * 2080) * 15384) / 10000000);
}

TEST(Pension, YearsOutsideTheTableAreRefused) {
  const RevaluationTable table;
  for (const char* year : {"69", "90", "05", "", "00", "65"}) {
    // A fresh entry for each year, so that a flag left by an earlier refusal cannot make the check
    // pass.
    SalaryEntry entry;
    EXPECT_FALSE(revalue_salary(entry, table, year, "1000")) << year;
    EXPECT_TRUE(entry.year_not_in_table) << year;
  }
  // Coefficients are scaled by 10000: a 1970 salary is multiplied by 8.0124.
  EXPECT_EQ(table.coefficient_of(88), 10000);
  EXPECT_EQ(table.coefficient_of(89), 10000);
  EXPECT_EQ(table.coefficient_of(70), 80124);
}

TEST(Pension, FieldValueIgnoresBlanks) {
  EXPECT_EQ(field_value("8 5"), 85);
  EXPECT_EQ(field_value(""), 0);
  EXPECT_EQ(field_value(" "), 0);
  EXPECT_EQ(field_value(" 5"), 5);
  EXPECT_EQ(field_value("999999"), 999999);
  SalaryEntry entry;
  // Blanks are dropped inside year and salary alike: "8 9" finds 89, whose factor is 1, and " 1 0"
  // stays 10.
  EXPECT_EQ(revalue_salary(entry, RevaluationTable{}, "8 9", " 1 0"), 10);
}

// Months do not scale a salary below the cap, so 5000 with 0 months still counts whole: 5000 +
// 1000 = 6000 over 12 months.
TEST(Pension, ZeroMonthLineAddsItsSalaryWholeAndNoMonths) {
  const SalaryEntry entry = type_lines({{"88", 0, "5000"}, {"89", 12, "1000"}});
  EXPECT_EQ(entry.total_revalued, 6000);
  EXPECT_EQ(entry.total_months, 12);
  EXPECT_EQ(entry.lines[0].months, 0);
  EXPECT_EQ(entry.lines[0].revalued, 5000);
}

// The total is 6000 here, so dividing it by 0 months would give infinity. The zeros show that
// compute_pension handles this case before the division.
TEST(Pension, NoCountedMonthGivesZerosNotNonsense) {
  const SalaryEntry entry = type_lines({{"88", 0, "5000"}, {"89", 0, "1000"}});
  EXPECT_FALSE(has_counted_months(entry));
  const PensionResult r = compute_pension(entry, "30");
  EXPECT_EQ(r.weekly_average, 0);
  EXPECT_EQ(r.monthly_pension, 0);
  EXPECT_TRUE(std::isfinite(r.monthly_pension));
}

// The texts and months of the old lines outlive a reset, so they say nothing about the new input.
// The flag is set by hand because accepted lines leave it clear.
TEST(Pension, ResetKeepsYearTextsAndMonthsButClearsAmounts) {
  SalaryEntry entry = type_lines({{"85", 12, "20000"}, {"86", 12, "21000"}});
  entry.year_not_in_table = true;
  reset_salary_entry(entry);
  EXPECT_EQ(entry.total_revalued, 0);
  EXPECT_EQ(entry.total_months, 0);
  EXPECT_FALSE(entry.over_ceiling);
  EXPECT_FALSE(entry.year_not_in_table);
  EXPECT_EQ(entry.lines[0].salary, 0);
  EXPECT_EQ(entry.lines[0].revalued, 0);
  EXPECT_EQ(entry.lines[0].year_text, "85");
  EXPECT_EQ(entry.lines[1].months, 12);
}

}  // namespace
}  // namespace prevo
