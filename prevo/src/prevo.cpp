#include "prevo.h"

#include "entry_pages.h"
#include "fields.h"
#include "furniture.h"
#include "intro_pages.h"
#include "result_pages.h"
#include "session.h"

namespace prevo {

namespace {

enum class Step { title, category, notice, explanation, years, salaries, result, details, closing, end };

ColourScheme ask_colour_scheme(console::Machine& machine) {
  console::Screen& screen = machine.screen();
  screen.clear();
  const int found = screen.attribute_at(1, 1);
  draw_colour_question(screen);
  const ChoiceField field{
      .row = 14,
      .col = 46,
      .accepted = "cCmM",
      .message = " *** ATTENZIONE - scelta 'C' o 'M' *** ",
      .message_row = 18,
      .message_col = 15,
      .block_cursor = true,
  };
  const char answer = field.ask(machine);
  if (answer == 'c' || answer == 'C') return ColourScheme{};
  return ColourScheme::monochrome_from(found);
}

Step title_step(Session& s) {
  draw_title_page(s.screen(), s.colours);
  const ChoiceField field{
      .row = 20,
      .col = 29,
      .accepted = "12",
      .message = " ***   ATTENZIONE -  scelta errata  *** ",
      .block_cursor = true,
  };
  return field.ask(s.machine) == '1' ? Step::category : Step::end;
}

Step category_step(Session& s) {
  draw_category_page(s.screen());
  const int chosen = CategoryMenu{}.choose(s.machine, s.colours);
  return chosen == CategoryMenu::kInpsEntry ? Step::explanation : Step::notice;
}

Step notice_step(Session& s) {
  draw_notice_page(s.screen());
  const ChoiceField field{
      .row = 21,
      .col = 44,
      .accepted = "12",
      .message = "***   ATTENZIONE -    rispondere 1 / 2       ***",
      .blanks_after_enter = 59,
  };
  return field.ask(s.machine) == '1' ? Step::explanation : Step::title;
}

Step explanation_step(Session& s) {
  draw_explanation_page(s.screen(), s.colours);
  wait_for_enter(s.machine);
  return Step::years;
}

Step years_step(Session& s) {
  enter_years(s);
  return Step::salaries;
}

Step salaries_step(Session& s) {
  enter_salaries(s);
  return Step::result;
}

Step result_step(Session& s) { return show_result_page(s) ? Step::details : Step::closing; }

Step details_step(Session& s) {
  show_salary_details(s);
  show_band_details(s);
  return Step::closing;
}

Step closing_step(Session& s) {
  show_closing_page(s.machine);
  return Step::title;
}

}  // namespace

int run(console::Machine& machine) {
  Session session(machine, ask_colour_scheme(machine));
  Step step = Step::title;
  while (step != Step::end) {
    switch (step) {
      case Step::title: step = title_step(session); break;
      case Step::category: step = category_step(session); break;
      case Step::notice: step = notice_step(session); break;
      case Step::explanation: step = explanation_step(session); break;
      case Step::years: step = years_step(session); break;
      case Step::salaries: step = salaries_step(session); break;
      case Step::result: step = result_step(session); break;
      case Step::details: step = details_step(session); break;
      case Step::closing: step = closing_step(session); break;
      case Step::end: break;
    }
  }
  machine.screen().clear();
  machine.screen().clear();
  return 0;
}

}  // namespace prevo
