#pragma once
// Where the user types the years and the salaries.
#include "session.h"

namespace prevo {

// The application year and the years of contribution.
void enter_years(Session& session);

// Up to seven salary lines; ends with the pension computed.
void enter_salaries(Session& session);

}  // namespace prevo
