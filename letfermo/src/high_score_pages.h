#pragma once
// The high-score file on the disk, the name box and the table page.
#include "console/machine.h"
#include "game_colours.h"
#include "high_score_table.h"

namespace letfermo {

// Longest line the name field takes: the width that its eraser covers.
inline constexpr std::size_t kNameInputLimit = 31;

// A missing file gives an empty table, a short or damaged one what can be
// read; any other failure to read it stops the program as usual.
HighScoreTable read_high_scores(console::Machine& m);
// Fails now as writing the table would (a folder in its place, a file made
// read-only), so that no game is played for a table that cannot be kept.
void check_high_scores_writable(console::Machine& m);
// Replaces the file with the whole table; a failure stops the program.
void write_high_scores(console::Machine& m, const HighScoreTable& table);

// At a game over: when the score earns a place, asks the name, enters it,
// writes the table at once (a window closed later loses nothing) and shows
// the table page.
void enter_high_score(console::Machine& m, const GameColours& colours, HighScoreTable& table,
                      float score, int level);
void show_high_scores(console::Machine& m, const GameColours& colours, const HighScoreTable& table);

}  // namespace letfermo
