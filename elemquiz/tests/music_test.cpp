/*
 * Checks the note table, the five level tunes and the wrong-answer tune, the tunes by what reaches
 * the sound log of a headless machine. tones turns each log line into a frequency and a length,
 * which the tests compare with the tune data or with fixed numbers. A fresh run is made for each
 * tune played, so tones of an earlier one cannot get into the counts.
 */
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "console/headless.h"
#include "console/machine.h"
#include "music.h"
#include "quiz_fixture.h"

namespace elemquiz {
namespace {

struct Tone {
  double frequency;
  double ticks;
};

std::vector<Tone> tones(const console::Machine& m) {
  std::vector<Tone> out;
  for (const std::string& line : console::headless_record(m).sound_log()) {
    std::istringstream in(line);
    // Starting from zeros, a line that cannot be read still yields a tone, so there are as many
    // tones as log lines.
    Tone t{};
    in >> t.frequency >> t.ticks;
    out.push_back(t);
  }
  return out;
}

TEST(NoteTable, RestsAndTones) {
  const NoteTable notes = build_note_table();
  for (int n = 0; n <= 6; ++n) EXPECT_EQ(notes[n], 32767) << n;
  // These values fit 36.8 * 2^((n - 6) / 12), rounded: note 42 gives 36.8 * 8 = 294.4, hence 294.
  const std::pair<int, int> known[] = {{42, 294}, {46, 371}, {49, 441}, {54, 589}, {61, 882}, {66, 1178}, {7, 39}};
  for (auto [note, hz] : known) EXPECT_EQ(notes[note], hz) << note;
  EXPECT_EQ(notes[88], 4196);
  // Starts at 8 because note 7 follows a rest, whose 32767 is higher than any tone.
  for (int n = 8; n <= 88; ++n) EXPECT_GT(notes[n], notes[n - 1]) << n;
}

TEST(LevelTune, LengthsOfTheFiveTunes) {
  struct Case {
    int level;
    int pairs;
    double ticks;
  };
  // The ticks include the gaps: level 1 has 70 gaps of one tick, so its own pairs take 186 of the
  // 256.
  const Case cases[] = {{1, 70, 256}, {2, 76, 260}, {3, 80, 268}, {4, 88, 384}, {5, 150, 738}};
  for (const Case& c : cases) {
    elemquiz_test::ElemquizRun run;
    console::Machine& m = run.open("");
    const NoteTable notes = build_note_table();
    play_level_tune(m, notes, c.level);
    const auto played = tones(m);
    // Two tones per pair and none for the closing (-1, -1), so level 1 gives 140.
    ASSERT_EQ(played.size(), static_cast<std::size_t>(2 * c.pairs)) << c.level;
    double total = 0;
    for (const Tone& t : played) total += t.ticks;
    EXPECT_DOUBLE_EQ(total, c.ticks) << c.level;
    const LevelTune tune = level_tune(c.level);
    EXPECT_EQ(tune.back().note, -1);
    EXPECT_EQ(tune.back().ticks, -1);
    // Each note is followed by its one-tick gap.
    for (std::size_t i = 0; i < played.size(); i += 2) {
      const TunePair& pair = tune[i / 2];
      EXPECT_EQ(played[i].frequency, notes[static_cast<std::size_t>(pair.note)]);
      EXPECT_EQ(played[i].ticks, pair.ticks);
      EXPECT_EQ(played[i + 1].frequency, 32767);
      EXPECT_EQ(played[i + 1].ticks, 1);
    }
  }
}

TEST(LevelTune, FirstNotesOfLevelOne) {
  elemquiz_test::ElemquizRun run;
  console::Machine& m = run.open("");
  play_level_tune(m, build_note_table(), 1);
  const auto played = tones(m);
  // Even indexes hold the tune's own pairs and odd ones the gaps, so index 4 is the third pair.
  ASSERT_GE(played.size(), 6u);
  // By the table's scale, 41 semitones above 36.8 Hz is note 47, 393 Hz.
  EXPECT_EQ(played[0].frequency, std::lround(36.8 * std::pow(2.0, 41 / 12.0)));
  EXPECT_EQ(played[0].ticks, 3);
  EXPECT_EQ(played[2].frequency, 32767);  // the rest, note 0
  EXPECT_EQ(played[2].ticks, 2);
  EXPECT_EQ(played[4].frequency, 441);
  EXPECT_EQ(played[4].ticks, 1);
}

TEST(WrongAnswerTune, BothStringsJoined) {
  EXPECT_EQ(wrong_answer_tune, "T180 O2 P2 P8 L8 GGG L2 E-P24 P8 L8 FFF L2 D");
  elemquiz_test::ElemquizRun run;
  console::Machine& m = run.open("");
  const double start = m.clock().elapsed();
  play_wrong_answer_tune(m);
  // Tempo 180: a quarter is 1/3 s; rests 1/2 + 1/8 and 1/24 + 1/8, notes
  // 3/8 + 1/2 twice.
  const double expected = (0.5 + 0.125 + 0.375 + 0.5 + 1.0 / 24 + 0.125 + 0.375 + 0.5) * 4 / 3;
  // The lengths add up to about 2.54 whole notes of 4/3 s each, so about 3.39 s.
  EXPECT_NEAR(m.clock().elapsed() - start, expected, 0.06);
  std::vector<long> notes;
  for (const Tone& t : tones(m))
    if (t.frequency > 0 && t.frequency < 32767) notes.push_back(std::lround(t.frequency));
  // With silent entries filtered out, eight notes remain: three G and an E flat, then three F and
  // a D.
  EXPECT_EQ(notes, (std::vector<long>{196, 196, 196, 156, 175, 175, 175, 147}));
}

}  // namespace
}  // namespace elemquiz
