/*
 * Pure rules without screen or clock: random numbers and key codes become columns and letters, and
 * rows and speeds become points and seconds.
 */
#include "board.h"

namespace letfermo {

char letter_from_random(double r) { return static_cast<char>('A' + static_cast<int>(r * 26)); }

int index_from_random(double r) { return static_cast<int>(r * kColumns); }

std::optional<char> letter_of_key(int code) {
  // Lower case moves down 32 to its capital, so 'e' (101) matches 'E' (69) on the board.
  if (code >= 'a' && code <= 'z') code -= 32;
  if (code >= 'A' && code <= 'Z') return static_cast<char>(code);
  return std::nullopt;
}

std::optional<int> column_to_block(const Board& board, char letter) {
  std::optional<int> found;
  for (int i = 0; i < kColumns; ++i) {
    const BoardColumn& c = board.columns[i];
    if (c.letter != letter) continue;
    // strictly higher only, so the leftmost wins among equal rows
    if (!found || c.row < board.columns[*found].row) found = i;
  }
  return found;
}

int points_for_row(int row) {
  if (row >= 21) return 2;
  if (row >= 16) return 4;
  if (row >= 11) return 6;
  if (row >= 6) return 8;
  if (row >= 4) return 10;
  return 15;
}

int next_speed(int speed) { return speed < kTopSpeed ? speed + 1 : kTopSpeed; }

// Speed 0 gives 9 x 20 x 0.001 = 0.18 s, speed 9 none; a higher speed would give a negative pause.
double speed_pause_seconds(int speed) { return (kTopSpeed - speed) * 20 * kDelayUnitSeconds; }

double step_seconds(int speed) { return kStepFloorSeconds + speed_pause_seconds(speed); }

}  // namespace letfermo
