// Whole runs of the test, key by key, as a user meets them.
#include <sys/stat.h>

#include <sstream>

#include <gtest/gtest.h>

#include "console/machine.h"
#include "music.h"
#include "quiz_fixture.h"

namespace elemquiz {
namespace {

using namespace elemquiz_test;

// The fixture level's right keys are a, b, c, d, a.
constexpr const char* kAllRight = "abcda";

// The program on a disk with the fixture levels and picture.
struct Quiz : ElemquizRun {
  // The base is built first, so its disk already exists here. The program starts at run(), which
  // leaves a test free to change or remove these files before that call.
  Quiz() {
    install_levels(disk());
    install_picture(disk());
  }
};

// The tones of a level's tune and of the wrong-answer music, as logged.
std::vector<std::string> logged_tones(const std::function<void(console::Machine&)>& play) {
  // A separate run, so the log holds the tones of this one call and can serve as the expected end
  // of a longer log.
  ElemquizRun run;
  play(run.open(""));
  return run.sound_log();
}

// A log shorter than n gives an empty list. The comparison with the expected tune then fails,
// where end() - n would point before the first entry.
std::vector<std::string> tail(const std::vector<std::string>& log, std::size_t n) {
  if (n > log.size()) return {};
  return {log.end() - static_cast<std::ptrdiff_t>(n), log.end()};
}

TEST(TestRun, LevelOnePassedWithFourOfFive) {
  Quiz quiz;
  // A question takes two keys, the answer and then c to go on, so "bccc" answers questions 2 and 3
  // and stops at question 4. The b at question 5 is wrong, which makes 4 of 5, exactly the 80%
  // needed. At the question about the next level x has no effect and s accepts.
  quiz.run(
      "snap title\n"
      "keys i\n"
      "snap question1\n"
      "keys a\n"
      "snap right1\n"
      "keys c\n"
      "keys bccc\n"
      "snap question4\n"
      "keys dc\n"
      "keys b\n"
      "snap wrong5\n"
      "keys c\n"
      "snap level_end\n"
      "keys x\n"
      "keys s\n"
      "snap level2\n");
  expect_picture(quiz.snap("title"));

  // The colours matter here: score and percentage start as 0x02, turn to 0x06 with a verdict and
  // go back to 0x02 at the next question. The entries with -1 run across a label and its answer,
  // which differ in colour.
  const auto& q1 = quiz.snap("question1");
  EXPECT_EQ(q1.mode, "text80");
  expect_shown(q1, {{1, 24, " T E S T  d i  V E R I F I C A ", 0x74},
                    {1, 1, "Livello = 1 ", 0x02},
                    {2, 1, "Domanda = 1 ", 0x02},
                    {1, 62, "Punteggio = 0 ", 0x02},
                    {2, 62, "Percent.  =  0.00", 0x02},
                    {5, 9, "Qual e' il simbolo chimico   ", 0x02},
                    {6, 9, "del sodio ?   ", 0x02},
                    {10, 10, "A) ", 0x03},
                    {10, 13, "Na    ", 0x04},
                    {12, 10, "B) ", 0x03},
                    {12, 13, "So    ", 0x04},
                    {14, 10, "C) S    ", -1},
                    {16, 10, "D) N    ", -1},
                    {20, 10, "Scegli      A-B-C-D :", 0x03},
                    {25, 1, std::string(76, ' '), 0x02}});
  // The cursor waits in the cell where the pressed letter is echoed, row 20, column 31.
  EXPECT_TRUE(q1.cursor_visible);
  EXPECT_EQ(q1.cursor_row, 20);
  EXPECT_EQ(q1.cursor_col, 31);

  expect_shown(quiz.snap("right1"), {{20, 31, "a", 0x03},
                                    {20, 45, " ESATTO  ", 0x06},
                                    {1, 62, "Punteggio = 1 ", 0x06},
                                    {2, 62, "Percent.  =100.00", 0x06},
                                    {25, 25, "< C > = continua         < F > = fine", 0x07}});

  // Not cleared between questions: the echo and verdict went with "c", the
  // score turned back to green.
  expect_shown(quiz.snap("question4"), {{2, 1, "Domanda = 4 ", 0x02},
                                       {1, 62, "Punteggio = 3 ", 0x02},
                                       {5, 9, "Quale di questi e' un gas nobile ?", 0x02},
                                       {20, 31, std::string(26, ' '), -1},
                                       {25, 1, std::string(76, ' '), 0x02}});

  // A wrong answer costs a point: the score had reached 4 and drops to 3, while the percentage
  // becomes 4 / 5 = 80.00.
  expect_shown(quiz.snap("wrong5"), {{20, 31, "b", 0x03},
                                    {20, 43, "SBAGLIATO  ", 0x06},
                                    {1, 62, "Punteggio = 3 ", 0x06},
                                    {2, 62, "Percent.  = 80.00", 0x06}});

  const auto& end = quiz.snap("level_end");
  expect_shown(end, {{1, 1, "Il livello ", 0x04},
                     {1, 12, " 1 ", 0x07},
                     {1, 15, " e' terminato.", 0x04},
                     {3, 1, "La tua situazione e' la seguente:", 0x04},
                     {5, 1, "Punteggio finale  :", 0x02},
                     {5, 20, " 3 ", 0x06},
                     {6, 1, "Risposte esatte   :", 0x02},
                     {6, 20, " 4 ", 0x06},
                     {6, 23, " su ", 0x02},
                     {6, 27, " 5 ", 0x06},
                     {7, 1, "% risposte esatte :", 0x02},
                     {7, 20, " 80 ", 0x06},
                     {10, 37, "B R A V O . . ! ! !", 0x06},
                     {12, 1, "vuoi passare al  2 ° livello ?  (s/n) ", 0x04}});

  // The level's tune ends the sound log: 140 tones, 256 ticks.
  const auto tune = logged_tones([](console::Machine& m) { play_level_tune(m, build_note_table(), 1); });
  // The wrong answer at question 5 comes before the end of the level, so its music stands first in
  // the log.
  const auto wrong = logged_tones([](console::Machine& m) { play_wrong_answer_tune(m); });
  // The exact sum shows that nothing else sounded, neither for right answers nor for other keys.
  // It also makes wrong.size() the index where the tune begins, which the tick count below uses.
  ASSERT_EQ(quiz.sound_log().size(), wrong.size() + tune.size());
  EXPECT_EQ(tail(quiz.sound_log(), tune.size()), tune);
  EXPECT_DOUBLE_EQ(ticks(quiz.sound_log(), wrong.size()), 256);

  expect_shown(quiz.snap("level2"), {{1, 1, "Livello = 2 ", 0x02},
                                    {2, 1, "Domanda = 1 ", 0x02},
                                    {1, 62, "Punteggio = 0 ", 0x02},
                                    {2, 62, "Percent.  =  0.00", 0x02}});
  // Going straight on to the next level writes no bookmark.
  EXPECT_FALSE(quiz.disk().has("indice.liv"));
}

TEST(TestRun, LevelFailedWithThreeOfFiveIsRetried) {
  Quiz quiz;
  // The right keys are a, b, c, d, a, so "abcbb" misses the last two: 3 of 5 is 60%, and the score
  // is 3 - 2 = 1. The s at the retry prompt starts the level again. Then x, E and Enter are
  // pressed at the answer prompt, before a proper answer.
  quiz.run(
      "keys i\n"
      "keys " + answer_keys("abcbb") + "\n"
      "snap failed\n"
      "keys s\n"
      "snap again\n"
      "keys xE\n"
      "key Enter\n"
      "snap ignored\n"
      "keys a\n"
      "snap answered\n");
  const auto& failed = quiz.snap("failed");
  expect_shown(failed, {{5, 20, " 1 ", 0x06},
                        {6, 20, " 3 ", 0x06},
                        {7, 20, " 60 ", 0x06},
                        {12, 1, "La percentuale delle tue risposte e' minore dell'80%,", 0x04},
                        {13, 1, "per cui la tua preparazione risulta insufficiente.", 0x04},
                        {14, 1, std::string(80, ' '), -1},
                        {15, 1, "Vuoi riprovare il livello  1  ?  (s/n)", 0x04}});
  EXPECT_EQ(failed.text_at(10, 1, 80), std::string(80, ' ')) << "no B R A V O";

  // The same questions from 1, counters at 0, and no waiting message.
  const auto& again = quiz.snap("again");
  expect_shown(again, {{2, 1, "Domanda = 1 ", 0x02},
                       {1, 62, "Punteggio = 0 ", 0x02},
                       {2, 62, "Percent.  =  0.00", 0x02},
                       {12, 10, "B) So    ", -1},
                       {12, 42, std::string(30, ' '), -1}});
  // Other keys only print the prompt again.
  const auto& ignored = quiz.snap("ignored");
  // The list of text rows counts from 0 and the screen from 1, hence row - 1.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(ignored.text[row - 1], again.text[row - 1]) << row;
  expect_shown(quiz.snap("answered"), {{20, 45, " ESATTO  ", 0x06}, {1, 62, "Punteggio = 1 ", 0x06}});
  EXPECT_FALSE(quiz.disk().has("indice.liv"));
}

TEST(TestRun, RetryDeclinedSavesTheLevelFromItsStart) {
  Quiz quiz;
  // Answering b throughout is right at question 2 alone, so the level fails with 20%. The q then
  // declines the retry, although the prompt names n.
  quiz.run("keys i\nkeys bcbcbcbcbc\nkeys q\nsnap title\n");
  expect_picture(quiz.snap("title"));
  // The bookmark holds the level with its counters at 0, not the failed result, so a later resume
  // begins at question 1.
  EXPECT_EQ(quiz.disk().read("indice.liv"), "1\r\n0\r\n0\r\n0\r\n0\r\n");
}

// A level of 25 questions: 20 right passes, 19 fails.
TEST(TestRun, TwentyOfTwentyFivePassNineteenFail) {
  struct Case {
    int right;
    std::vector<Shown> shown;
  };
  // With 20 right the score is 20 - 5 = 15 and the percentage 80; with 19 right it is 19 - 6 = 13
  // and 76. The numbers are printed one after another, so the wider " 20 " moves " su " from
  // column 23 to 24 and the total from column 27 to 28.
  const Case cases[] = {
      {20,
       {{5, 20, " 15 ", 0x06},
        {6, 20, " 20 ", 0x06},
        {6, 24, " su ", 0x02},
        {6, 28, " 25 ", 0x06},
        {7, 20, " 80 ", 0x06},
        {10, 37, "B R A V O . . ! ! !", 0x06},
        {12, 1, "vuoi passare al  2 ° livello ?  (s/n) ", 0x04}}},
      {19,
       {{5, 20, " 13 ", 0x06},
        {6, 20, " 19 ", 0x06},
        {7, 20, " 76 ", 0x06},
        {15, 1, "Vuoi riprovare il livello  1  ?  (s/n)", 0x04}}},
  };
  for (const Case& c : cases) {
    Quiz quiz;
    quiz.disk().write("livello.01", generated_level(std::string(25, 'd')));
    // The right answers are given as capital D and the wrong ones as small a, so the capital form
    // of a key is tried as well.
    std::string answers = std::string(static_cast<std::size_t>(c.right), 'D') + std::string(25 - c.right, 'a');
    quiz.run("keys i\nkeys " + answer_keys(answers) + "\nsnap end\n");
    expect_shown(quiz.snap("end"), c.shown);
  }
}

TEST(TestRun, ScoreBelowZeroHasNoBlankBeforeTheMinus) {
  Quiz quiz;
  quiz.run("keys i\nkeys d\nsnap wrong\n");
  // The first right key is a, so d takes the score from 0 to -1. The minus sign stands where a
  // positive number has its blank.
  expect_shown(quiz.snap("wrong"), {{1, 62, "Punteggio =-1 ", 0x06}, {2, 62, "Percent.  =  0.00", 0x06}});
}

TEST(TestRun, PartialPageSavedAndTestResumed) {
  Quiz quiz;
  // "acacc" answers a, a, c with a continue key after the first two: right, wrong, right. That
  // gives 2 of 3 and a score of 2 - 1 = 1. The f pressed at the verdict opens the partial page,
  // where x is ignored and s saves; the second s, on the title, resumes.
  quiz.run(
      "keys i\n"
      "keys acacc\n"
      "snap third\n"
      "keys f\n"
      "snap partial\n"
      "keys xs\n"
      "snap title\n"
      "keys s\n"
      "snap resumed\n");
  expect_shown(quiz.snap("third"), {{2, 62, "Percent.  = 66.67", 0x06}});
  const auto& partial = quiz.snap("partial");
  expect_shown(partial, {{1, 30, " SITUAZIONE PARZIALE ", 0x74},
                         {4, 31, "Livello            1 ", 0x03},
                         {6, 31, "Domande fatte      3 ", 0x02},
                         {8, 31, "Risposte esatte    2 ", 0x02},
                         {10, 31, "Punteggio finale   1 ", 0x02},
                         {12, 31, "% risposte esatte  66.66667 ", 0x02},
                         {16, 25, "vuoi salvare la situazione ?  (s/n) ", 0x04}});
  // Row 20 held the answer prompt of the question page, so a blank row shows that nothing of it is
  // left.
  EXPECT_EQ(partial.text_at(20, 1, 80), std::string(80, ' '));
  expect_picture(quiz.snap("title"));
  // The question page rounds the percentage to two decimals, but the file keeps seven digits, so
  // the resumed test goes on from the unrounded value.
  EXPECT_EQ(quiz.disk().read("indice.liv"), "1\r\n3\r\n2\r\n1\r\n66.66667\r\n");
  // The file stores the number of questions done, so a saved 3 resumes at question 4.
  expect_shown(quiz.snap("resumed"), {{1, 1, "Livello = 1 ", 0x02},
                                     {2, 1, "Domanda = 4 ", 0x02},
                                     {1, 62, "Punteggio = 1 ", 0x02},
                                     {2, 62, "Percent.  = 66.67", 0x02},
                                     {5, 9, "Quale di questi e' un gas nobile ?", 0x02}});
}

TEST(TestRun, PartialPageNotSavedLeavesTheFile) {
  Quiz quiz;
  // One line with commas is not how the program writes a bookmark. If it saved anything, even the
  // same values, the bytes would differ.
  quiz.disk().write("indice.liv", "2,7,5,3,71.42857");
  quiz.run("keys i\nkeys af\nkeys n\nsnap title\n");
  expect_picture(quiz.snap("title"));
  EXPECT_EQ(quiz.disk().read("indice.liv"), "2,7,5,3,71.42857");
}

TEST(TestRun, StoppedAfterTheLastQuestionResumesAtTheLevelEnd) {
  Quiz quiz;
  // All five answers are right and f is pressed at the last verdict. The first s saves, the second
  // resumes from the title. With 5 of 5 questions done there is no next one, so the resume goes
  // directly to the end of the level.
  quiz.run("keys i\nkeys " + answer_keys("abcd") + "af\nkeys s\nkeys s\nsnap end\n");
  EXPECT_EQ(quiz.disk().read("indice.liv"), "1\r\n5\r\n5\r\n5\r\n100\r\n");
  expect_shown(quiz.snap("end"), {{1, 1, "Il livello ", 0x04},
                                 {5, 20, " 5 ", 0x06},
                                 {7, 20, " 100 ", 0x06},
                                 {10, 37, "B R A V O . . ! ! !", 0x06}});
}

TEST(TestRun, NextLevelDeclinedThenResumed) {
  Quiz quiz;
  // The n declines level 2 and leads to the title; the s there loads the bookmark just written. It
  // names the next level with counters at 0, so level 1 is not asked again.
  quiz.run("keys i\nkeys " + answer_keys(kAllRight) +
                                 "\nkeys n\nsnap title\nkeys s\nsnap level2\n");
  expect_picture(quiz.snap("title"));
  EXPECT_EQ(quiz.disk().read("indice.liv"), "2\r\n0\r\n0\r\n0\r\n0\r\n");
  expect_shown(quiz.snap("level2"), {{1, 1, "Livello = 2 ", 0x02}, {2, 1, "Domanda = 1 ", 0x02}});
}

TEST(TestRun, LevelTwoDeclinedSavesLevelThree) {
  Quiz quiz;
  quiz.disk().write("indice.liv", "2\r\n0\r\n0\r\n0\r\n0\r\n");
  // The s resumes at level 2 from the bookmark above. The same answers pass, since the fixture
  // installs one file for all levels. The capital N declines just as n does.
  quiz.run("keys s\nkeys " + answer_keys(kAllRight) + "\nsnap end\nkeys N\n");
  expect_shown(quiz.snap("end"), {{12, 1, "vuoi passare al  3 ° livello ?  (s/n) ", 0x04}});
  EXPECT_EQ(quiz.disk().read("indice.liv"), "3\r\n0\r\n0\r\n0\r\n0\r\n");
}

TEST(TestRun, FinalPageAfterLevelFiveLeavesTheBookmark) {
  Quiz quiz;
  // Written with commas and blanks, unlike the program's own form, so a rewrite of the same values
  // would show in the bytes.
  const std::string bookmark = "5, 0, 0, 0, 0\r\n";
  quiz.disk().write("indice.liv", bookmark);
  // After the fifth level no question about a next one follows: the final page appears, and z, a
  // key without a meaning of its own, leads back to the title.
  quiz.run("keys s\nkeys " + answer_keys(kAllRight) + "\nsnap final_page\nkeys z\nsnap title\n");
  const auto& page = quiz.snap("final_page");
  expect_shown(page, {{10, 1, "Il test di verifica e' terminato. La tua preparazione, a questo punto, dovrebbe", 0x01},
                      {12, 1, "essere soddisfacente. Spero che i tuoi studi ti diano le stesse soddisfazioni.", 0x01},
                      {14, 1, std::string(24, ' ') + "Ciao e in bocca al lupo . . . ! ! !", -1},
                      {14, 25, "Ciao e in bocca al lupo . . . ! ! !", 0x01},
                      {25, 1, "premere un tasto", -1}});
  const auto tune = logged_tones([](console::Machine& m) { play_level_tune(m, build_note_table(), 5); });
  EXPECT_EQ(tail(quiz.sound_log(), tune.size()), tune);
  // The sum starts at the first entry of the tune, so tones logged before it do not count.
  EXPECT_DOUBLE_EQ(ticks(quiz.sound_log(), quiz.sound_log().size() - tune.size()), 738);
  expect_picture(quiz.snap("title"));
  EXPECT_EQ(quiz.disk().read("indice.liv"), bookmark);
}

// The picture comes back unchanged from every page that returns to the title.
TEST(TestRun, PictureAtEveryReturnToTheTitle) {
  Quiz quiz;
  // Four ways back are tried in one run: two keys after the help, n on the partial page, q after a
  // failed level (bbbbb is right once in five), and n after a passed one. A picture damaged by an
  // earlier page would show at the next snapshot.
  quiz.run(
      "snap start\n"
      "keys h\nkeys xy\n"
      "snap after_help\n"
      "keys i\nkeys af\nkeys n\n"
      "snap after_partial\n"
      "keys i\nkeys " + answer_keys("bbbbb") + "q\n"
      "snap after_retry\n"
      "keys i\nkeys " + answer_keys(kAllRight) + "n\n"
      "snap after_declined\n");
  for (const char* name : {"start", "after_help", "after_partial", "after_retry", "after_declined"})
    expect_picture(quiz.snap(name));
}

TEST(TestRun, TitleMenuIgnoresOtherKeysAndEndsOnF) {
  Quiz quiz;
  // F1 is a special key and must not be taken for the letter F, which ends the program.
  quiz.run("keys xq1\nkey Enter\nkey Esc\nkey F1\nsnap still\nkeys F\n");
  expect_picture(quiz.snap("still"));
  EXPECT_EQ(quiz.status(), 0);
  // The script takes no snapshot called "final"; the harness supplies it for the end of the run.
  // By then the screen must have left graphics mode.
  EXPECT_EQ(quiz.snap("final").mode, "text80");
  EXPECT_FALSE(quiz.disk().has("indice.liv"));
}

// The cursor is off on the title and the first help; the answer prompt
// switches it on, and it stays on.
TEST(TestRun, CursorHiddenUntilTheFirstAnswerPrompt) {
  Quiz quiz;
  // With the picture gone the title is text from the start, so the first and the later title are
  // compared in the same mode.
  std::filesystem::remove(quiz.disk() / "elemquiz.img");
  quiz.run(
      "snap title\nkeys h\nsnap help\nkeys xy\nkeys i\nsnap question\n"
      "keys af\nkeys n\nsnap title_again\nkeys h\nsnap help_again\n");
  EXPECT_FALSE(quiz.snap("title").cursor_visible);
  EXPECT_FALSE(quiz.snap("help").cursor_visible);
  EXPECT_TRUE(quiz.snap("question").cursor_visible);
  expect_text_title(quiz.snap("title_again"));
  EXPECT_TRUE(quiz.snap("title_again").cursor_visible);
  EXPECT_TRUE(quiz.snap("help_again").cursor_visible);
}

void make_fifo(const std::filesystem::path& path) {
  // mkfifo fails when the path exists, so the installed file has to go first. Removing a path that
  // is not there is no error, which suits the bookmark cases.
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

// Every failure brings the text title page, for the rest of the run.
TEST(ErrorPath, EveryFailureShowsTheTextTitle) {
  struct Case {
    const char* what;
    std::function<void(const ScratchDisk&)> prepare;
    const char* keys;
  };
  // The keys bring the program to the failing step. None are needed for the picture, which is
  // loaded at the start; i opens level 1; s on the title reads the bookmark; "iafs" answers one
  // question, stops and saves. A directory with the bookmark's name makes the save fail because no
  // file can be written there.
  const Case cases[] = {
      {"missing picture", [](const ScratchDisk& d) { std::filesystem::remove(d / "elemquiz.img"); }, ""},
      {"damaged picture", [](const ScratchDisk& d) { d.write("elemquiz.img", "not a picture"); }, ""},
      {"missing question file", [](const ScratchDisk& d) { std::filesystem::remove(d / "livello.01"); }, "i"},
      {"count above 50",
       [](const ScratchDisk& d) { d.write("livello.01", generated_level(std::string(51, 'a'))); }, "i"},
      {"short question file", [](const ScratchDisk& d) { d.write("livello.01", "3\r\n\"a\",\"b\"\r\n"); }, "i"},
      {"missing bookmark", [](const ScratchDisk&) {}, "s"},
      {"bookmark level 7", [](const ScratchDisk& d) { d.write("indice.liv", "7\r\n0\r\n0\r\n0\r\n0\r\n"); },
       "s"},
      {"bookmark counters", [](const ScratchDisk& d) { d.write("indice.liv", "1\r\n3\r\n5\r\n0\r\n0\r\n"); },
       "s"},
      {"short bookmark", [](const ScratchDisk& d) { d.write("indice.liv", "1\r\n3\r\n"); }, "s"},
      {"bookmark cannot be written",
       [](const ScratchDisk& d) { std::filesystem::create_directory(d / "indice.liv"); }, "iafs"},
      // Refused at once: nothing will ever write into them.
      {"picture is a FIFO", [](const ScratchDisk& d) { make_fifo(d / "elemquiz.img"); }, ""},
      {"question file is a FIFO", [](const ScratchDisk& d) { make_fifo(d / "livello.01"); }, "i"},
      {"bookmark is a FIFO", [](const ScratchDisk& d) { make_fifo(d / "indice.liv"); }, "s"},
      {"bookmark saved onto a FIFO", [](const ScratchDisk& d) { make_fifo(d / "indice.liv"); }, "iafs"},
  };
  // Lists the FIFOs by name, to compare the disk before and after a run. The order of directory
  // entries is unspecified, but a case creates at most one FIFO, so the lists compare reliably.
  auto fifos_in = [](const ScratchDisk& d) {
    std::vector<std::string> fifos;
    for (const auto& e : std::filesystem::directory_iterator(d.path()))
      if (e.is_fifo()) fifos.push_back(e.path().filename().string());
    return fifos;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quiz quiz;
    c.prepare(quiz.disk());
    // Taken after prepare and before the run. A save that replaced the FIFO with an ordinary file
    // would make the later list shorter.
    const std::vector<std::string> fifos = fifos_in(quiz.disk());
    // After the failure the help ends on the text title too.
    quiz.run(std::string("keys ") + c.keys + "\nsnap error\nkeys hxy\nsnap again\n");
    expect_text_title(quiz.snap("error"));
    expect_text_title(quiz.snap("again"));
    EXPECT_EQ(fifos_in(quiz.disk()), fifos) << "never replaced";
  }
}

TEST(ErrorPath, DeletedLevelThreeNeverBringsThePictureBack) {
  Quiz quiz;
  std::filesystem::remove(quiz.disk() / "livello.03");
  // Starting from level 2, one passed level is enough to reach the deleted file.
  quiz.disk().write("indice.liv", "2\r\n0\r\n0\r\n0\r\n0\r\n");
  // The s after the answers accepts level 3, whose load fails. The i then starts level 1, whose
  // file is still there, so a failure changes the title but does not end the test.
  quiz.run("keys s\nkeys " + answer_keys(kAllRight) +
                                 "s\nsnap error\nkeys i\nsnap level1\nkeys af\nkeys n\nsnap title\n");
  expect_text_title(quiz.snap("error"));
  // What the test held survives: level 1 runs on from a new start.
  expect_shown(quiz.snap("level1"), {{1, 1, "Livello = 1 ", 0x02}, {2, 1, "Domanda = 1 ", 0x02}});
  // The picture file has been on the disk all along, so the text title here comes from the earlier
  // failure and not from a missing picture.
  expect_text_title(quiz.snap("title"));
}

}  // namespace
}  // namespace elemquiz
