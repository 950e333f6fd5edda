/*
 * Checks how level files become a question bank and how a reader's progress is saved to and loaded
 * from a bookmark file. A test puts exact bytes on a scratch disk, calls the loader or saver
 * through a machine on that disk, and compares the resulting fields or bytes. Bad input is judged
 * by the code that failure_of returns, where 0 would mean that nothing failed. Progress values are
 * also sent out and back in, since a bookmark must restore the same floats.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "console/failure.h"
#include "console/machine.h"
#include "question_file.h"
#include "quiz_fixture.h"

namespace elemquiz {
namespace {

using console::testing::failure_of;

// A machine on a disk of its own, for the file readers.
struct DiskMachine {
  // Must stay the first member: disk and m are initialised from run, and members are built in the
  // order of their declaration.
  elemquiz_test::ElemquizRun run;
  const elemquiz_test::ScratchDisk& disk = run.disk();
  console::Machine& m = run.open("");
};

// Gives the stored pattern of a float, so that two values can be compared more strictly than with
// ==, which takes 0 and -0 as equal.
std::uint32_t bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(QuestionFile, NamesOfTheFiveLevels) {
  EXPECT_EQ(QuestionFile::name_of(1), "livello.01");
  EXPECT_EQ(QuestionFile::name_of(5), "livello.05");
}

TEST(QuestionFile, QuotedItemsKeepCommasAndBlanks) {
  DiskMachine d;
  elemquiz_test::install_levels(d.disk);
  QuestionBank bank;
  load_level(d.m, 1, bank);
  ASSERT_EQ(bank.count, 5);
  const Question& q3 = bank.question(3);
  EXPECT_EQ(q3.text_1, "Il numero di ossidazione dell'ossigeno,                     ");
  EXPECT_EQ(q3.text_2, "nell'acqua, e' :                                            ");
  EXPECT_EQ(q3.answer_c, "-2                            ");
  EXPECT_EQ(q3.right_key_1, "C");
  EXPECT_EQ(q3.right_key_2, "c");
  EXPECT_TRUE(q3.is_right("c"));
  EXPECT_TRUE(q3.is_right("C"));
  EXPECT_FALSE(q3.is_right("a"));
  EXPECT_EQ(bank.question(5).answer_a, "H2SO4                         ");
}

TEST(QuestionFile, UnquotedCommaShiftsEveryLaterField) {
  DiskMachine d;
  // With one question nine items are read: 1, sodio, potassio, seconda, A1, B1, C1, D1, A. The
  // comma splits the first text in two, so D1 lands in the first key and A in the second, and the
  // last "a" stays unread. The blank before potassio is dropped because the item has no quotes.
  d.disk.write("livello.02",
             "1\r\nsodio, potassio,seconda\r\nA1,B1,C1,D1\r\nA,a\r\n");
  QuestionBank bank;
  load_level(d.m, 2, bank);
  const Question& q = bank.question(1);
  EXPECT_EQ(q.text_1, "sodio");
  EXPECT_EQ(q.text_2, "potassio");
  EXPECT_EQ(q.answer_a, "seconda");
  EXPECT_EQ(q.answer_d, "C1");
  EXPECT_EQ(q.right_key_1, "D1");
  EXPECT_EQ(q.right_key_2, "A");
}

// count x 8 + 1 items are read; what follows is never looked at, even an
// item that could not be read.
TEST(QuestionFile, ReadsExactlyCountTimesEightPlusOneItems) {
  DiskMachine d;
  // The string has 25 letters, so the loader takes 25 x 8 + 1 = 201 items and stops just before
  // the text appended below.
  std::string file = elemquiz_test::generated_level("abcdabcdabcdabcdabcdabcda");
  file += "\"one more\",\"and more\"\r\n\"unterminated";
  d.disk.write("livello.01", file);
  QuestionBank bank;
  // Stale contents, which a load that merely filled in the new questions would leave behind.
  bank.count = 40;
  bank.questions[30].text_1 = "left over";
  load_level(d.m, 1, bank);
  EXPECT_EQ(bank.count, 25);
  EXPECT_EQ(bank.question(25).text_1, "Domanda 25");
  EXPECT_EQ(bank.question(25).right_key_2, "a");
  EXPECT_EQ(bank.question(26).text_1, "");
  EXPECT_EQ(bank.question(30).text_1, "") << "loading replaces the whole bank";
}

TEST(QuestionFile, CountAboveFiftyFailsAtTheFiftyFirstQuestion) {
  DiskMachine d;
  d.disk.write("livello.01", elemquiz_test::generated_level(std::string(51, 'b')));
  QuestionBank bank;
  EXPECT_NE(failure_of([&] { load_level(d.m, 1, bank); }).code, 0);
  // A failed load does not empty the bank: the fifty questions read before the failure are still
  // there.
  EXPECT_EQ(bank.count, 50);
  EXPECT_EQ(bank.question(50).text_1, "Domanda 50");
}

TEST(QuestionFile, BadFilesFail) {
  struct Case {
    const char* what;
    const char* bytes;  // nullptr: no file
  };
  const Case cases[] = {
      {"missing file", nullptr},
      {"empty file", ""},
      {"ends inside a question", "2\r\n\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",A,a\r\n\"x\",\"y\"\r\n"},
      {"count 0", "0\r\n"},
      {"negative count", "-3\r\n"},
      {"count with a fraction", "1.5\r\n\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",A,a\r\n"},
  };
  for (const Case& c : cases) {
    // A new disk for each case, so that no file of an earlier case can be read in place of the one
    // under test.
    DiskMachine d;
    // A null pointer writes nothing, while an empty string still creates a file of no bytes; the
    // two cases differ.
    if (c.bytes) d.disk.write("livello.04", c.bytes);
    QuestionBank bank;
    EXPECT_NE(failure_of([&] { load_level(d.m, 4, bank); }).code, 0) << c.what;
  }
  // The loop above accepts any failure. A missing file must also be told apart by its own code.
  DiskMachine d;
  QuestionBank bank;
  EXPECT_EQ(failure_of([&] { load_level(d.m, 3, bank); }).code, console::error::file_not_found);
}

TEST(Situation, SavedInDataFormOneValueALine) {
  struct Case {
    Situation situation;
    const char* bytes;
  };
  // Whole numbers are written without a decimal point, others with seven digits. In the third case
  // the 32-bit product of 1/3 and 100 lies slightly above 33.333333, so its seventh digit rounds
  // up to 4.
  const Case cases[] = {
      {{2, 7, 5, 3, 5.0f / 7 * 100}, "2\r\n7\r\n5\r\n3\r\n71.42857\r\n"},
      {{3, 0, 0, 0, 0}, "3\r\n0\r\n0\r\n0\r\n0\r\n"},
      {{1, 3, 1, -1, 1.0f / 3 * 100}, "1\r\n3\r\n1\r\n-1\r\n33.33334\r\n"},
      {{4, 25, 20, 15, 80}, "4\r\n25\r\n20\r\n15\r\n80\r\n"},
  };
  for (const Case& c : cases) {
    DiskMachine d;
    save_situation(d.m, c.situation);
    EXPECT_EQ(d.disk.read("indice.liv"), c.bytes);
  }
}

// Every value the test can reach comes back as the same 32-bit value.
TEST(Situation, ValuesReadBackUnchanged) {
  DiskMachine d;
  for (int q = 1; q <= kMaxQuestions; ++q) {
    for (int right = 0; right <= q; ++right) {
      Situation s;
      s.level = static_cast<float>(1 + q % 5);
      s.question_no = static_cast<std::int16_t>(q);
      s.right_answers = static_cast<float>(right);
      // Score is right minus wrong answers, and wrong is q - right. For q = 3 and right = 1 this
      // gives 2 - 3 = -1.
      s.score = static_cast<float>(2 * right - q);
      s.percent = static_cast<float>(right) / static_cast<float>(q) * 100.0f;
      save_situation(d.m, s);
      const Situation back = load_situation(d.m);
      ASSERT_EQ(back.level, s.level);
      ASSERT_EQ(back.question_no, s.question_no);
      ASSERT_EQ(back.right_answers, s.right_answers);
      ASSERT_EQ(bits(back.score), bits(s.score)) << q << " " << right;
      ASSERT_EQ(bits(back.percent), bits(s.percent)) << q << " " << right;
    }
  }
}

TEST(Situation, AnyItemLayoutReadsTheSame) {
  DiskMachine d;
  // Commas, line ends and surrounding blanks are mixed on purpose, and the last item is closed by
  // the end of the file. The percentage need not agree with the counters: 5 of 7 would be about
  // 71.4, yet 66.66667 is accepted.
  d.disk.write("indice.liv", "  2, 7 ,5\r\n3,   66.66667");
  const Situation s = load_situation(d.m);
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.question_no, 7);
  EXPECT_EQ(s.right_answers, 5);
  EXPECT_EQ(s.score, 3);
  EXPECT_EQ(bits(s.percent), bits(2.0f / 3 * 100));
}

TEST(Situation, DamagedFilesAreRefused) {
  // The numeric rows break these limits: level a whole number from 1 to 5, question number whole
  // and from 0 to 50, right answers from 0 to the question number, score no further from 0 than
  // the question number, percentage from 0 to 100. With 3 questions a score of 4 or -4 is thus
  // refused. The others are too short, empty or not a number.
  const char* cases[] = {
      "0\r\n0\r\n0\r\n0\r\n0\r\n",      "6\r\n0\r\n0\r\n0\r\n0\r\n",       "2.5\r\n0\r\n0\r\n0\r\n0\r\n",
      "1\r\n51\r\n0\r\n0\r\n0\r\n",     "1\r\n-1\r\n0\r\n0\r\n0\r\n",      "1\r\n3.5\r\n1\r\n0\r\n0\r\n",
      "1\r\n3\r\n4\r\n0\r\n50\r\n",     "1\r\n3\r\n-1\r\n0\r\n50\r\n",     "1\r\n3\r\n1\r\n-4\r\n33\r\n",
      "1\r\n3\r\n1\r\n4\r\n33\r\n",      "1\r\n3\r\n3\r\n3\r\n101\r\n",     "1\r\n3\r\n1\r\n-1\r\n-5\r\n",
      "1\r\n3\r\n1\r\n-1\r\n",          "",                                "livello\r\n",
      "1e30\r\n0\r\n0\r\n0\r\n0\r\n",
  };
  for (const char* bytes : cases) {
    DiskMachine d;
    d.disk.write("indice.liv", bytes);
    EXPECT_NE(failure_of([&] { load_situation(d.m); }).code, 0) << bytes;
  }
  DiskMachine d;
  EXPECT_EQ(failure_of([&] { load_situation(d.m); }).code, console::error::file_not_found);
}

}  // namespace
}  // namespace elemquiz
