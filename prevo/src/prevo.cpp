/*
 * Runs the dialogue as a chain of pages. The colour question comes first, because the `Session`
 * that the pages share is built with its answer. From then on a page function draws its page,
 * waits for the user and returns the `Page` to show next, and `run` loops until that is
 * `Page::end`. The order of the pages therefore lives in the return values alone.
 */
#include "prevo.h"

#include "entry_pages.h"
#include "fields.h"
#include "furniture.h"
#include "intro_pages.h"
#include "result_pages.h"
#include "session.h"

namespace prevo {

namespace {

// The pages of the program, each named as the function that shows it.
enum class Page { title_page, category_page, notice_page, explanation_page, years_page, salaries_page, result_page,
                  detail_pages, closing_page, end };

ColourScheme ask_colour_scheme(console::Machine& machine) {
  console::Screen& screen = machine.screen();
  screen.clear();
  // Read after the clear and before the question is drawn, so it is the attribute the screen had
  // at the start; the monochrome scheme is derived from it.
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
  // The field gives back only characters from `accepted`, so whatever is not c or C here is m or
  // M.
  const char answer = field.ask(machine);
  if (answer == 'c' || answer == 'C') return ColourScheme{};
  return ColourScheme::monochrome_from(found);
}

Page title_page(Session& s) {
  draw_title_page(s.screen(), s.colours);
  const ChoiceField field{
      .row = 20,
      .col = 29,
      .accepted = "12",
      .message = " ***   ATTENZIONE -  scelta errata  *** ",
      .block_cursor = true,
  };
  // The only way to `Page::end`; with '1' ruled out, the answer is '2'.
  return field.ask(s.machine) == '1' ? Page::category_page : Page::end;
}

Page category_page(Session& s) {
  draw_category_page(s.screen());
  const int chosen = CategoryMenu{}.choose(s.machine, s.colours);
  // Only the entry for private employees insured with Inps skips the notice that the result is
  // merely indicative.
  return chosen == CategoryMenu::kInpsEntry ? Page::explanation_page : Page::notice_page;
}

Page notice_page(Session& s) {
  draw_notice_page(s.screen());
  const ChoiceField field{
      .row = 21,
      .col = 44,
      .accepted = "12",
      .message = "***   ATTENZIONE -    rispondere 1 / 2       ***",
      .blanks_after_enter = 59,
  };
  return field.ask(s.machine) == '1' ? Page::explanation_page : Page::title_page;
}

Page explanation_page(Session& s) {
  draw_explanation_page(s.screen(), s.colours);
  wait_for_enter(s.machine);
  return Page::years_page;
}

Page years_page(Session& s) {
  enter_years(s);
  return Page::salaries_page;
}

Page salaries_page(Session& s) {
  enter_salaries(s);
  return Page::result_page;
}

Page result_page(Session& s) { return show_result_page(s) ? Page::detail_pages : Page::closing_page; }

// Two screens count as one step: the salaries first, then the bands, with an Enter wait on both.
Page detail_pages(Session& s) {
  show_salary_details(s);
  show_band_details(s);
  return Page::closing_page;
}

// Leads back to the title with the same `Session`, so what the last round stored is still there
// when a new one begins.
Page closing_page(Session& s) {
  show_closing_page(s.machine);
  return Page::title_page;
}

Page show_page(Session& s, Page page) {
  switch (page) {
    case Page::title_page: return title_page(s);
    case Page::category_page: return category_page(s);
    case Page::notice_page: return notice_page(s);
    case Page::explanation_page: return explanation_page(s);
    case Page::years_page: return years_page(s);
    case Page::salaries_page: return salaries_page(s);
    case Page::result_page: return result_page(s);
    case Page::detail_pages: return detail_pages(s);
    case Page::closing_page: return closing_page(s);
    // Listed instead of a `default`, so that a compiler can warn when a new `Page` has no case
    // here.
    case Page::end: break;
  }
  return Page::end;
}

}  // namespace

int run(console::Machine& machine) {
  // The question runs before the session exists, hence it works on the bare machine; the scheme
  // then holds for the whole run.
  Session session(machine, ask_colour_scheme(machine));
  Page page = Page::title_page;
  while (page != Page::end) page = show_page(session, page);
  machine.screen().clear();
  machine.screen().clear();
  return 0;
}

}  // namespace prevo
