#pragma once
// The pension arithmetic of 1989 for private employees: salaries revalued to
// 1989, at most 60 months kept, a weekly average split into four bands.
// No screen here; every amount is in thousands of lire, in 64-bit doubles,
// and nothing is rounded before it is printed.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace prevo {

struct RevaluationEntry {
  int year;            // two digits; 0 is the end mark
  double coefficient;  // in units of 1/10000
};

// The coefficients that bring a salary of 1970-1989 to its value of 1989.
class RevaluationTable {
 public:
  RevaluationTable();
  // The coefficient of a year, or nothing once the end mark is met.
  std::optional<double> coefficient_of(double year) const;
  const std::array<RevaluationEntry, 21>& rows() const { return rows_; }

 private:
  std::array<RevaluationEntry, 21> rows_;
};

inline constexpr int kSalarySlots = 7;
inline constexpr double kMonthsCap = 60;
inline constexpr double kYearlyCeiling = 41886;  // the "tetto", 41,886,000 lire
inline constexpr double kBandOneLimit = 805;      // weekly amounts
inline constexpr double kBandWidth = 266;

struct SalaryLine {
  std::string year_text;  // as typed, shown behind a fixed "19"
  double months = 0;      // counted after the 60-month cap
  double salary = 0;      // as typed
  double revalued = 0;    // counted after the 60-month cap
};

struct SalaryEntry {
  std::array<SalaryLine, kSalarySlots> lines;
  double total_revalued = 0;
  double total_months = 0;  // never above 60
  bool over_ceiling = false;
  bool year_not_in_table = false;
};

struct PensionResult {
  double weekly_average = 0;  // "R.M.S."
  double contribution_weeks = 0;
  std::array<double, 3> band_rest{};   // rest1, rest2, rest3
  std::array<double, 4> band_quota{};  // quota1 .. quota4
  double monthly_pension = 0;
};

// The numeric value of a typed field: its leading number, blanks ignored.
double field_value(std::string_view text);

void reset_salary_entry(SalaryEntry& entry);

// The salary in 1989 terms, or nothing (with `year_not_in_table` set) when
// the year is not in the table. Sets `over_ceiling` above 41886.
std::optional<double> revalue_salary(SalaryEntry& entry, const RevaluationTable& table,
                                     std::string_view year_text, std::string_view salary_text);

// Stores line `slot` (1-7) after the 60-month cap and adds it to the totals.
void record_salary_line(SalaryEntry& entry, int slot, std::string_view year_text, double months,
                        double salary, double revalued);

// Whether the average can be formed: a line with 0 months adds no months, so
// an entry of such lines alone has nothing to divide by.
bool has_counted_months(const SalaryEntry& entry);

// The pension for the contribution-years field (at most "40"). An entry with
// no counted month gives an all-zero result instead of a division by zero.
PensionResult compute_pension(const SalaryEntry& entry, std::string_view contribution_years);

// Weeks as shown to the user: 4.33 weeks a month.
double shown_weeks(double months);

}  // namespace prevo
