#pragma once
// The board of rising letters and the rules of blocking and points, kept
// apart from the screen so they can be checked on their own.
#include <array>
#include <optional>

namespace letfermo {

inline constexpr int kColumns = 40;       // one letter on every even column
inline constexpr int kBottomRow = 22;     // where a new letter stands
inline constexpr int kTopRow = 1;         // the zone the letters must not reach
inline constexpr int kTopSpeed = 9;
inline constexpr char kBlocked = ' ';

struct BoardColumn {
  char letter = kBlocked;  // 'A'-'Z', or a blank once blocked
  int row = kBottomRow;
};

struct Board {
  std::array<BoardColumn, kColumns> columns{};
};

struct GameState {
  float score = 0;  // a whole number
  int speed = 0;
  int blocked_count = 0;
  bool sound_on = false;
};

// Screen column of a board index (0 -> 2, 39 -> 80).
constexpr int screen_column(int index) { return 2 + 2 * index; }

// The letter a random number in [0, 1) stands for.
char letter_from_random(double r);
// The board index a random number in [0, 1) picks.
int index_from_random(double r);

// The capital a key stands for, or nothing when it is not a letter.
std::optional<char> letter_of_key(int code);

// The column to block for a letter: the highest on the screen, the leftmost
// among equal rows; nothing when the letter is not on the board.
std::optional<int> column_to_block(const Board& board, char letter);

// Points for blocking a letter standing on `row`.
int points_for_row(int row);

// The speed after a cleared board.
int next_speed(int speed);

// Pace of the game: the work of a step takes at least a fixed floor, and the
// pause of (9 - speed) x 20 delay units always follows it, so a block's notes
// add to the step rather than eat into the pause.
inline constexpr double kDelayUnitSeconds = 0.001;
inline constexpr double kStepFloorSeconds = 0.050;
double speed_pause_seconds(int speed);
// A whole step when its work fits in the floor.
double step_seconds(int speed);

}  // namespace letfermo
