// The five question files shipped on the disk, read by the program's own loader.
#include <string>

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/machine.h"
#include "question_file.h"
#include "quiz_fixture.h"

namespace elemquiz {
namespace {

constexpr int kQuestionsPerLevel = 25;
// Texts are padded so that a shorter one blanks the tail of the one before.
constexpr std::size_t kQuestionWidth = 70;
constexpr std::size_t kAnswerWidth = 60;

// The parameter is the level number, from which each test derives the file name.
class ShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevel, LinesEndWithCarriageReturnAndLineFeed) {
  const std::string name = QuestionFile::name_of(GetParam());
  const std::string bytes = console::testing::read_file(console::testing::shipped_disk() / name);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
  // Both directions are checked, so neither a lone line feed nor a lone carriage return passes.
  // The index tests come first in each condition to keep i - 1 and i + 1 inside the string.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << name << " byte " << i;
    }
    if (bytes[i] == '\r') {
      ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << name << " byte " << i;
    }
  }
}

TEST_P(ShippedLevel, TwentyFiveQuestionsEachWithOneRightLetter) {
  const int level = GetParam();
  const std::string name = QuestionFile::name_of(level);
  elemquiz_test::ElemquizRun run;
  // Only the file of this level is put on the disk.
  run.disk().install_shipped(name);
  console::Machine& m = run.open("");
  QuestionBank bank;
  load_level(m, level, bank);
  ASSERT_EQ(bank.count, kQuestionsPerLevel) << name;

  for (int n = 1; n <= bank.count; ++n) {
    const Question& q = bank.question(n);
    const std::string where = name + " question " + std::to_string(n);
    EXPECT_EQ(console::text_length(q.text_1), kQuestionWidth) << where << ": " << q.text_1;
    EXPECT_EQ(console::text_length(q.text_2), kQuestionWidth) << where << ": " << q.text_2;
    for (const std::string* answer : {&q.answer_a, &q.answer_b, &q.answer_c, &q.answer_d})
      EXPECT_EQ(console::text_length(*answer), kAnswerWidth) << where << ": " << *answer;

    // Counts the letters accepted as right. Capital and small forms must agree, so counting the
    // capital alone is enough and a question with keys C and c gives 1, not 2.
    int right = 0;
    for (char letter : std::string("ABCD")) {
      const bool capital = q.is_right(std::string(1, letter));
      const bool small = q.is_right(std::string(1, static_cast<char>(letter - 'A' + 'a')));
      EXPECT_EQ(capital, small) << where << ": " << letter << " counts in one case only";
      if (capital) ++right;
    }
    EXPECT_EQ(right, 1) << where;
    // Must hold before the next check takes the first character. That check then turns a capital
    // into its small letter: C is 2 above A, and 2 above a is c.
    ASSERT_EQ(q.right_key_1.size(), 1u) << where;
    EXPECT_EQ(q.right_key_2, std::string(1, static_cast<char>(q.right_key_1[0] - 'A' + 'a'))) << where;
  }
}

// Range leaves out its end value, hence the + 1 to include the last level.
INSTANTIATE_TEST_SUITE_P(Disk, ShippedLevel, ::testing::Range(1, kLevels + 1));

}  // namespace
}  // namespace elemquiz
