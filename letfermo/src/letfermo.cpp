/*
 * Runs the program from the rules page to the end: options first, then the table, then a loop that
 * feeds each page's result back into show_page. A new game is a return to this loop, so repeated
 * games do not nest calls.
 */
#include "letfermo.h"

#include "game.h"
#include "high_score_pages.h"
#include "options_page.h"

namespace letfermo {

namespace {

Page show_page(Game& g, Page page) {
  switch (page) {
    case Page::new_game: return new_game(g);
    case Page::play_game: return play_game(g);
    case Page::end: break;
  }
  return Page::end;
}

}  // namespace

int run(console::Machine& m) {
  console::Screen& s = m.screen();
  s.set_mode(console::VideoMode::text80);
  s.color(7, 0);
  s.clear();
  s.show_cursor(false);

  show_instruction_page(m);
  const GameOptions options = options_dialogue(m);
  Game g{m, options.colours, GameState{}, Board{}, read_high_scores(m)};
  check_high_scores_writable(m);
  g.state.sound_on = options.sound_on;

  Page page = Page::new_game;
  while (page != Page::end) page = show_page(g, page);
  return 0;
}

}  // namespace letfermo
