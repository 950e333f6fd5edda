/*
 * Turns typed salaries into a monthly pension. For a year, `revalue_salary` gives the value in
 * 1989 terms, `record_salary_line` applies the month cap and adds it to the totals, and
 * `compute_pension` then reads only those totals and the contribution years. `SalaryEntry` carries
 * the state between the steps, and because its totals accumulate it must be reset before it is
 * filled anew.
 */
#include "pension.h"

namespace prevo {

RevaluationTable::RevaluationTable()
    : rows_{{{70, 80124}, {71, 76226}, {72, 71541}, {73, 63868}, {74, 54483}, {75, 46681},
             {76, 40006}, {77, 33983}, {78, 30179}, {79, 26186}, {80, 22159}, {81, 18720},
             {82, 16144}, {83, 14164}, {84, 12752}, {85, 11761}, {86, 11106}, {87, 10532},
             {88, 10000}, {89, 10000}, {0, 0}}} {}

std::optional<double> RevaluationTable::coefficient_of(double year) const {
  for (const RevaluationEntry& row : rows_) {
    // Tested before the match, so an empty field or a typed 0 finds nothing instead of the end
    // mark's coefficient 0.
    if (row.year <= 0) return std::nullopt;
    if (row.year == year) return row.coefficient;
  }
  return std::nullopt;
}

// Stops at the first character that is neither digit nor blank: "8 9" gives 89, "12x4" gives 12,
// "3.5" gives 3, and "" or "-5" gives 0.
double field_value(std::string_view text) {
  double value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The flags need clearing here because `revalue_salary` only ever sets them.
void reset_salary_entry(SalaryEntry& entry) {
  entry.total_revalued = 0;
  entry.total_months = 0;
  entry.over_ceiling = false;
  entry.year_not_in_table = false;
  // Year texts and months stay: a slot with nothing revalued is never shown.
  for (SalaryLine& line : entry.lines) {
    line.salary = 0;
    line.revalued = 0;
  }
}

std::optional<double> revalue_salary(SalaryEntry& entry, const RevaluationTable& table,
                                     std::string_view year_text, std::string_view salary_text) {
  const std::optional<double> coefficient = table.coefficient_of(field_value(year_text));
  if (!coefficient) {
    entry.year_not_in_table = true;
    return std::nullopt;
  }
  const double salary = field_value(salary_text);
  // For 1980, 20000 becomes 22159 * 20000 / 10000 = 44318. That is above the ceiling, yet it is
  // returned uncut.
  const double revalued = (*coefficient * salary) / 10000;
  // The ceiling looks at the whole year, before the month cap.
  if (revalued > kYearlyCeiling) entry.over_ceiling = true;
  return revalued;
}

void record_salary_line(SalaryEntry& entry, int slot, std::string_view year_text, double months,
                        double salary, double revalued) {
  double counted = revalued;
  double m = months;
  entry.total_months = entry.total_months + m;
  if (entry.total_months > kMonthsCap) {
    // With 54 months so far, a line of 12 months worth 24000 has an excess of 6, keeps 6 and
    // counts for 12000. `m` cannot be 0 here, since the old total is at most 60.
    const double excess = entry.total_months - kMonthsCap;
    entry.total_months = kMonthsCap;
    const double kept = m - excess;
    counted = counted * kept / m;
    m = kept;
  }
  entry.total_revalued = entry.total_revalued + counted;
  // The totals are already updated, so a slot outside 1-7 counts but is not stored.
  if (slot < 1 || slot > kSalarySlots) return;
  SalaryLine& line = entry.lines[static_cast<std::size_t>(slot - 1)];
  line.salary = salary;
  line.revalued = counted;
  line.year_text = std::string(year_text);
  line.months = m;
}

bool has_counted_months(const SalaryEntry& entry) { return entry.total_months > 0; }

PensionResult compute_pension(const SalaryEntry& entry, std::string_view contribution_years) {
  PensionResult r;
  if (!has_counted_months(entry)) return r;
  const double years = field_value(contribution_years);
  const double monthly_average = entry.total_revalued / entry.total_months;
  // A month is 4.333333 weeks: 24000 over 12 months is 2000 a month, about 461.54 a week.
  r.weekly_average = (monthly_average / 4333333) * 1000000;
  r.contribution_weeks = years * 52;
  const double weeks = r.contribution_weeks;

  // An average of exactly 805 stays in one band and leaves the band arrays at zero.
  if (r.weekly_average <= kBandOneLimit) {
    r.monthly_pension = ((r.weekly_average * weeks) * 15384) / 10000000;
    return r;
  }

  const double rest1 = r.weekly_average - kBandOneLimit;
  double rest2 = 0;
  double rest3 = 0;
  double quota3 = 0;
  double quota4 = 0;
  const double quota1 = ((kBandOneLimit * weeks) * 15384) / 10000000;

  // An average of 1500 splits into 805, 266, 266 and 163; the fourth band takes whatever is left.
  double band2 = rest1;
  if (rest1 > kBandWidth) {
    rest2 = rest1 - kBandWidth;
    band2 = kBandWidth;
  }
  const double quota2 = ((band2 * weeks) * 11538) / 10000000;

  if (rest2 != 0) {
    double band3 = rest2;
    if (rest2 > kBandWidth) {
      rest3 = rest2 - kBandWidth;
      band3 = kBandWidth;
    }
    quota3 = ((band3 * weeks) * 961538) / 1000000000;
  }
  if (rest3 != 0) quota4 = ((rest3 * weeks) * 76923) / 100000000;

  r.band_rest = {rest1, rest2, rest3};
  r.band_quota = {quota1, quota2, quota3, quota4};
  r.monthly_pension = quota1 + quota2 + quota3 + quota4;
  return r;
}

// Display only: 12 months give 51.96, while `compute_pension` divides by 4.333333.
double shown_weeks(double months) { return months * 433 / 100; }

}  // namespace prevo
