#pragma once
// The game: the board on the screen, the steps of play and their endings.
#include "board.h"
#include "console/machine.h"
#include "game_colours.h"
#include "high_score_table.h"

namespace letfermo {

struct Game {
  console::Machine& m;
  GameColours colours;
  GameState state;
  Board board;
  HighScoreTable table;
};

// How a part of the game ended: go on playing, or the user left with Escape.
enum class Flow { go_on, leave };
enum class StepEnd { go_on, invaded, leave };

// Blanks the field, draws the bars and asks the speed; leave on Escape.
Flow new_game(Game& g);
void fill_board(Game& g);
// Plays boards until a game over (go_on) or Escape (leave).
Flow play_game(Game& g);
StepEnd game_step(Game& g);
// False when the rising letter would reach the top row.
bool raise_letter(Game& g);
Flow read_play_key(Game& g);
void block_letter(Game& g, int index);
void award_points(Game& g, int row);
Flow board_cleared(Game& g);
// The invasion box, the high score and the end prompt: go_on starts a new game.
Flow game_over(Game& g);
void clear_field(Game& g);
// Throws away every key typed ahead and not yet read.
void flush_keyboard(Game& g);

}  // namespace letfermo
