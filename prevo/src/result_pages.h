#pragma once
// The monthly pension and the two pages that show how it was reached.
#include "session.h"

namespace prevo {

// Shows the pension; true when the user asks to see the details.
bool show_result_page(Session& session);
void show_salary_details(Session& session);
void show_band_details(Session& session);

}  // namespace prevo
