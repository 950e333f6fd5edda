#pragma once
// The data of one run of the program: nothing of it outlives the run.
#include <string>

#include "console/machine.h"
#include "furniture.h"
#include "pension.h"

namespace prevo {

struct Session {
  Session(console::Machine& m, const ColourScheme& c) : machine(m), colours(c) {}

  console::Machine& machine;
  ColourScheme colours;
  RevaluationTable table;
  std::string application_year;    // only compared with "89"
  std::string contribution_years;  // at most "40"
  SalaryEntry salaries;
  PensionResult result;

  console::Screen& screen() { return machine.screen(); }
};

}  // namespace prevo
