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

// The pages of the game, each named as the function that shows it; Escape
// leads to the end.
enum class Page { new_game, play_game, end };
// How a step of play ended: go on, the letters reached the top, or Escape.
enum class StepEnd { go_on, invaded, leave };

// Blanks the field, draws the bars and asks the speed.
Page new_game(Game& g);
void fill_board(Game& g);
// Plays boards until a game over, and on to what it leads to.
Page play_game(Game& g);
StepEnd game_step(Game& g);
// False when the rising letter would reach the top row.
bool raise_letter(Game& g);
StepEnd read_play_key(Game& g);
void block_letter(Game& g, int index);
void award_points(Game& g, int row);
// The box between two boards: play goes on, or Escape ends the game.
Page board_cleared(Game& g);
// The invasion box, the high score and the end prompt: a new game or the end.
Page game_over(Game& g);
void clear_field(Game& g);
// Throws away every key typed ahead and not yet read.
void flush_keyboard(Game& g);

}  // namespace letfermo
