/*
 * Pins down the rules of the game by calling them with fixed values, with no machine or screen
 * behind them. Hand-built boards exercise the choice of the column to block, and the other cases
 * check the arithmetic that turns keys, rows, speeds and random numbers into letters, points,
 * seconds and screen columns. No state passes from one test to the next.
 */
#include "board.h"

#include <gtest/gtest.h>

namespace letfermo {
namespace {

// Columns not named in the list hold Q on the bottom row, so a case that looks for Q would also
// match these fillers.
Board board_of(std::initializer_list<std::tuple<int, char, int>> placed) {
  Board b;
  for (auto& c : b.columns) c = BoardColumn{'Q', kBottomRow};
  for (auto [index, letter, row] : placed) b.columns[index] = BoardColumn{letter, row};
  return b;
}

TEST(LetfermoBoard, BlocksTheHighestThenTheLeftmost) {
  struct Case {
    const char* what;
    Board board;
    char letter;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"higher one wins though further right", board_of({{3, 'A', 20}, {30, 'A', 12}}), 'A', 30},
      {"equal rows: leftmost", board_of({{30, 'B', 15}, {4, 'B', 15}, {20, 'B', 15}}), 'B', 4},
      {"single letter", board_of({{39, 'C', 22}}), 'C', 39},
      {"letter not on the board", board_of({{1, 'D', 5}}), 'E', std::nullopt},
      {"blocked cells never match", board_of({{1, kBlocked, 3}, {2, 'F', 21}}), 'F', 2},
  };
  for (const Case& c : cases) EXPECT_EQ(column_to_block(c.board, c.letter), c.expected) << c.what;
}

TEST(LetfermoBoard, KeysTakenAsCapitals) {
  EXPECT_EQ(letter_of_key('a'), 'A');
  EXPECT_EQ(letter_of_key('z'), 'Z');
  EXPECT_EQ(letter_of_key('M'), 'M');
  for (int code : std::initializer_list<int>{0, '0', '9', ' ', '@', '[', '`', '{', 27, 13, 133, 255})
    EXPECT_EQ(letter_of_key(code), std::nullopt) << code;
}

TEST(LetfermoBoard, PointsByRow) {
  // Indexed by row, so entries 0 and 1 are padding: row 3 gives 15 and row 4 gives 10.
  const int expected[23] = {0, 0, 15, 15, 10, 10, 8, 8, 8, 8, 8, 6, 6, 6, 6, 6, 4, 4, 4, 4, 4, 2, 2};
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(points_for_row(row), expected[row]) << row;
}

TEST(LetfermoBoard, SpeedStopsAtNine) {
  EXPECT_EQ(next_speed(0), 1);
  EXPECT_EQ(next_speed(8), 9);
  EXPECT_EQ(next_speed(9), 9);
}

TEST(LetfermoBoard, StepTimeFromSpeed) {
  // Each speed level takes 0.020 s off 0.230: 0.230 - 5 * 0.020 = 0.130.
  EXPECT_NEAR(step_seconds(0), 0.230, 1e-9);
  EXPECT_NEAR(step_seconds(5), 0.130, 1e-9);
  EXPECT_NEAR(step_seconds(9), 0.050, 1e-9);
}

TEST(LetfermoBoard, RandomNumbersToLettersAndColumns) {
  EXPECT_EQ(letter_from_random(0.0), 'A');
  EXPECT_EQ(letter_from_random(0.99999), 'Z');
  // 0.5 * 26 is 13, and A plus 13 is N.
  EXPECT_EQ(letter_from_random(0.5), 'N');
  EXPECT_EQ(index_from_random(0.0), 0);
  EXPECT_EQ(index_from_random(0.99999), 39);
  EXPECT_EQ(screen_column(0), 2);
  EXPECT_EQ(screen_column(39), 80);
}

}  // namespace
}  // namespace letfermo
