#pragma once
// The pages that explain rather than compute.
#include "console/machine.h"
#include "furniture.h"

namespace prevo {

// 22 characters under the title.
inline constexpr std::string_view kAuthorCredit = " di Aurelio Mancastri ";

void draw_colour_question(console::Screen& screen);
void draw_title_page(console::Screen& screen, const ColourScheme& colours);
void draw_category_page(console::Screen& screen);
void draw_notice_page(console::Screen& screen);
void draw_explanation_page(console::Screen& screen, const ColourScheme& colours);
// These two also wait for Enter.
void show_out_of_range_page(console::Machine& machine);
void show_closing_page(console::Machine& machine);

}  // namespace prevo
