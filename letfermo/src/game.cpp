/*
 * Runs the game as pages that each return the next one: the speed question, then play, which
 * repeats steps until Escape or an invasion. A step raises one random letter, reads at most one
 * key and waits out the pace. All of it works on one Game, where the board, the screen and
 * blocked_count have to change together. play_game tests the count between steps, because a step
 * needs at least one letter left to raise.
 */
#include "game.h"

#include <algorithm>

#include "console/numbers.h"
#include "high_score_pages.h"
#include "text_util.h"

namespace letfermo {

namespace {

void print_score(Game& g) {
  g.m.screen().print_at(24, 17, console::format_using("####", {g.state.score}));
}

// Leaves the field colours set. fill_board and a successful raise_letter switch back afterwards,
// since print_score uses whatever colours are current.
void put_letter(Game& g, int row, int index, char letter) {
  g.m.screen().color(g.colours.base, g.colours.contrast);
  g.m.screen().print_at(row, screen_column(index), std::string(1, letter));
}

void use_status_colours(Game& g) { g.m.screen().color(g.colours.contrast, g.colours.base); }

// Escape during play ends here without enter_high_score, so the running score is dropped and the
// table is written as it stands.
void leave_writing_table(Game& g) {
  write_high_scores(g.m, g.table);
  g.m.screen().clear();
}

// Waits until a point of the machine's clock.
void pause_until(console::Machine& m, double until) {
  // At speed 9 there is no pause to add, so a step that outlasts the floor is already past its
  // target and nothing is left to wait.
  const double rest = until - m.clock().elapsed();
  if (rest > 0) m.clock().pause(rest);
}

}  // namespace

Page new_game(Game& g) {
  console::Screen& s = g.m.screen();
  s.color(7, g.colours.base);
  for (int row = 2; row <= 22; ++row) s.print_at(row, 1, blanks(80));
  g.m.clock().randomize();
  g.m.speaker().play("T150L50O4");
  s.color(g.colours.base, g.colours.accent);
  s.print_at(23, 1, blanks(80));
  use_status_colours(g);
  s.print_at(24, 1, blanks(80));
  s.print_at(24, 5, "PUNTEGGIO : ");
  print_score(g);
  s.color(g.colours.base, g.colours.accent);
  s.print_at(1, 1, blanks(80));

  use_status_colours(g);
  s.print_at(24, 35, "Livello di velocita' (0-9) : ");
  s.color(g.colours.contrast + kBlink, g.colours.base);
  s.print_at(24, 64, "_");
  s.border(0);
  for (;;) {
    const console::Key k = g.m.keyboard().wait();
    if (k.code == console::keys::escape) {
      s.clear();
      return Page::end;
    }
    // Other keys are ignored, so the speed stays within 0-9, the range that speed_pause_seconds
    // needs.
    if (k.code >= '0' && k.code <= '9') {
      g.state.speed = k.code - '0';
      break;
    }
  }
  use_status_colours(g);
  s.print_at(24, 63, console::print_single(static_cast<float>(g.state.speed)));
  // blocked_count is already 0 here: run starts from a fresh GameState and game_over clears it.
  fill_board(g);
  return Page::play_game;
}

// Replaces every column but leaves blocked_count to the caller; a count left at 40 could make the
// new board pass for cleared after its first step.
void fill_board(Game& g) {
  for (int i = 0; i < kColumns; ++i) {
    const char letter = letter_from_random(g.m.clock().random());
    put_letter(g, kBottomRow, i, letter);
    g.board.columns[i] = BoardColumn{letter, kBottomRow};
  }
  use_status_colours(g);
}

Page play_game(Game& g) {
  for (;;) {
    switch (game_step(g)) {
      case StepEnd::leave:
        return Page::end;
      case StepEnd::invaded:
        return game_over(g);
      case StepEnd::go_on:
        break;
    }
    // A step blocks at most one letter, so the count cannot jump past 40 and an equality test is
    // enough.
    if (g.state.blocked_count == kColumns) {
      if (board_cleared(g) == Page::end) return Page::end;
      g.state.blocked_count = 0;
      fill_board(g);
    }
  }
}

StepEnd game_step(Game& g) {
  const double start = g.m.clock().elapsed();
  // An invasion or Escape returns at once, without the pause for the speed.
  if (!raise_letter(g)) return StepEnd::invaded;
  if (read_play_key(g) == StepEnd::leave) return StepEnd::leave;
  // The floor evens out the host's screen work; sounds and the space pause
  // last longer than it, and the pause for the speed still comes after them.
  const double work_done = std::max(start + kStepFloorSeconds, g.m.clock().elapsed());
  // At speed 0, 10 ms of work ends the step at 50 + 180 = 230 ms, while 300 ms of work ends it at
  // 480 ms.
  pause_until(g.m, work_done + speed_pause_seconds(g.state.speed));
  return StepEnd::go_on;
}

bool raise_letter(Game& g) {
  int index = 0;
  // Draws again until it hits a column that still has a letter. With few left this takes many
  // draws, and on a fully blocked board it would never end.
  do {
    index = index_from_random(g.m.clock().random());
  } while (g.board.columns[index].letter == kBlocked);
  BoardColumn& c = g.board.columns[index];
  put_letter(g, c.row, index, ' ');
  --c.row;
  // The row falls from 22 by one per rise, so a letter's 21st rise reaches row 1. Its old cell is
  // already blank and it is not drawn again.
  if (c.row <= kTopRow) return false;
  put_letter(g, c.row, index, c.letter);
  use_status_colours(g);
  return true;
}

StepEnd read_play_key(Game& g) {
  const std::optional<console::Key> key = g.m.keyboard().poll();
  if (!key) return StepEnd::go_on;
  if (key->code == console::keys::escape) {
    leave_writing_table(g);
    return StepEnd::leave;
  }
  if (key->code == console::keys::space) {
    g.m.keyboard().wait();  // the key that ends the pause does nothing else
    return StepEnd::go_on;
  }
  const std::optional<char> letter = letter_of_key(key->code);
  if (!letter) return StepEnd::go_on;
  const std::optional<int> index = column_to_block(g.board, *letter);
  // A letter that is not on the board costs nothing: no points change and the keys typed after it
  // stay queued.
  if (index) block_letter(g, *index);
  return StepEnd::go_on;
}

void block_letter(Game& g, int index) {
  BoardColumn& c = g.board.columns[index];
  g.m.screen().print_at(c.row, screen_column(index), "▄");
  // The blank takes the column out of play: raise_letter skips it, and column_to_block cannot
  // match it because letter_of_key gives only A-Z. The row is kept, as the points below depend on
  // it.
  c.letter = kBlocked;
  ++g.state.blocked_count;
  if (g.state.sound_on) g.m.speaker().play("CDE");
  award_points(g, c.row);
  // Drops keys queued behind this hit, so the next step reads only what is typed from here on.
  flush_keyboard(g);
}

void award_points(Game& g, int row) {
  g.state.score += static_cast<float>(points_for_row(row));
  print_score(g);
}

Page board_cleared(Game& g) {
  console::Screen& s = g.m.screen();
  flush_keyboard(g);
  // Chosen before the speed rises, so going from 8 to 9 still announces an increase. Both texts
  // are 27 characters wide, which keeps the right edge of the box in line.
  const char* message =
      g.state.speed == kTopSpeed ? "   passiamo al prossimo.   " : "ora aumentiamo la velocità.";
  s.color(g.colours.accent, g.colours.base);
  if (g.state.speed < kTopSpeed) {
    g.state.speed = next_speed(g.state.speed);
    s.print_at(24, 64, console::print_single(static_cast<float>(g.state.speed)));
  }
  s.print_at(10, 18, frame_top(FrameLine::doubled, 50));
  s.print_at(11, 18, frame_side(FrameLine::doubled, 50));
  s.print_at(12, 18, "║          BENE, HAI TERMINATO IL QUADRO,          ║");
  s.print_at(13, 18, std::string("║            ") + message + "           ║");
  s.print_at(14, 18, frame_side(FrameLine::doubled, 50));
  s.print_at(15, 18, "║          ");
  s.color(g.colours.accent + kBlink, g.colours.base);
  s.print("PREMI UN TASTO PER CONTINUARE...");
  s.color(g.colours.accent, g.colours.base);
  s.print("        ║");
  s.print_at(16, 18, frame_side(FrameLine::doubled, 50));
  s.print_at(17, 18, frame_bottom(FrameLine::doubled, 50));

  if (g.m.keyboard().wait().code == console::keys::escape) {
    leave_writing_table(g);
    return Page::end;
  }
  // Removes the box; play_game then resets the count and fills the new board.
  clear_field(g);
  return Page::play_game;
}

Page game_over(Game& g) {
  console::Screen& s = g.m.screen();
  // Keys still queued from play would otherwise land in the name field or answer the end prompt.
  flush_keyboard(g);
  if (g.state.sound_on) g.m.speaker().tone(40, 20);
  s.color(g.colours.accent, g.colours.base);
  s.print_at(8, 18, frame_top(FrameLine::doubled, 50));
  s.print_at(9, 18, frame_side(FrameLine::doubled, 50));
  s.print_at(10, 18, "║                I N V A S I O N E                 ║");
  s.print_at(11, 18, frame_side(FrameLine::doubled, 50));
  s.print_at(12, 18, frame_side(FrameLine::doubled, 50));
  s.print_at(13, 18, frame_bottom(FrameLine::doubled, 50));

  // The level recorded is the speed reached, not the one chosen at the start.
  enter_high_score(g.m, g.colours, g.table, g.state.score, g.state.speed);

  s.print_at(22, 1, "    Premi un tasto per iniziare una nuova partita oppure ESC per terminare.     ");
  if (g.m.keyboard().wait().code == console::keys::escape) {
    // Written even when no place was earned. A new game needs no write here, as enter_high_score
    // has already saved any new entry.
    write_high_scores(g.m, g.table);
    s.color(7, 0);
    s.clear();
    return Page::end;
  }
  clear_field(g);
  // The speed is not reset because new_game asks for it again; the table stays, so the next game
  // ranks against it.
  g.state.score = 0;
  g.state.blocked_count = 0;
  return Page::new_game;
}

void flush_keyboard(Game& g) { g.m.keyboard().flush(); }

void clear_field(Game& g) {
  g.m.screen().color(7, g.colours.base);
  // Rows 1, 23 and 24 hold the bars and are left alone.
  for (int row = 22; row >= 2; --row) g.m.screen().print_at(row, 1, blanks(80));
}

}  // namespace letfermo
