#pragma once
// prevo on the headless test harness, and its key scripts built the way a
// user types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/machine.h"
#include "console/testing.h"
#include "prevo.h"

namespace prevo::testing {

struct PrevoRun : console::testing::HeadlessProgram {
  PrevoRun() : HeadlessProgram("prevo", prevo::run) {}
};

// Something to do to the machine before the program starts.
using Preparation = void (*)(console::Machine&);

// Plays the script from the program's start.
inline PrevoRun run_prevo(const std::string& script, Preparation prepare = nullptr) {
  PrevoRun run;
  console::Machine& machine = run.open(script);
  if (prepare != nullptr) prepare(machine);
  run.run_opened();
  return run;
}

// Script pieces: a field typed and confirmed, a key, a snapshot.
inline std::string field(const std::string& text) {
  return (text.empty() ? std::string() : "keys " + text + "\n") + "key Enter\n";
}
inline std::string key(const std::string& name) { return "key " + name + "\n"; }
inline std::string snap(const std::string& name) { return "snap " + name + "\n"; }

inline std::string colour_mode() { return field("c"); }
inline std::string monochrome_mode() { return field("m"); }

// From the title page to the years page, by the INPS entry.
inline std::string to_years_page() {
  return field("1") + key("Down") + key("Down") + key("Down") + key("Enter") + key("Enter");
}

inline std::string years(const std::string& application, const std::string& contribution) {
  return field(application) + field(contribution) + key("Enter");
}

struct Line {
  std::string year, months, salary;
};

// Typed lines, then the empty year that ends the input (unless seven) and
// the Enter of the prompt.
inline std::string salary_lines(const std::vector<Line>& lines) {
  std::string s;
  for (const Line& l : lines) s += field(l.year) + field(l.months) + field(l.salary);
  if (lines.size() < 7) s += key("Enter");
  return s + key("Enter");
}

// A whole calculation up to the s/n question, with snapshots of the page
// before its amount and after it.
inline std::string calculation(const std::string& contribution, const std::vector<Line>& lines) {
  return colour_mode() + to_years_page() + years("89", contribution) + salary_lines(lines) + snap("before_amount") +
         key("Enter") + snap("result");
}

// The rest: both detail pages, the closing page, the title again, the end.
inline std::string details_to_end() {
  return field("s") + snap("detail1") + key("Enter") + snap("detail2") + key("Enter") + snap("closing") +
         key("Enter") + snap("title_again") + field("2");
}

using console::repeat;
using console::testing::expect_shown;
using console::testing::Shown;

// Attribute bytes of the colour roles (background 9 shows as 1).
inline constexpr int kTitleAttr = 0x1E;
inline constexpr int kNormalAttr = 0x17;
inline constexpr int kHighlightAttr = 0x40;

}  // namespace prevo::testing
