/*
 * Tests the machine's speaker on two levels. Some cases hand a music string to parse_music and
 * check the tones it returns; the others drive a whole Machine and read the tones back from its
 * headless sound log or from the time its clock has passed. A log entry is text, a frequency then
 * a length in ticks, with 18.2 ticks to the second. The parser reads and updates the MusicState
 * given to it, so what one string sets holds for the next.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "console/headless.h"
#include "console/machine.h"
#include "console/speaker.h"
#include "console/testing.h"

namespace {
// Adds up the number after the first space of each entry, so "294 3" and "32767 1" give 4.
double total_ticks(const std::vector<std::string>& log) {
  double sum = 0;
  for (const auto& line : log) sum += std::stod(line.substr(line.find(' ') + 1));
  return sum;
}
}  // namespace

TEST(Speaker, ATonePassesItsTicksAndReachesTheLog) {
  console::Settings s;
  console::Machine m(s, "test");
  m.speaker().tone(294, 3);
  m.speaker().tone(32767, 1);
  EXPECT_NEAR(m.clock().elapsed(), 4 / 18.2, 1e-9);
  EXPECT_EQ(console::headless_record(m).sound_log(), (std::vector<std::string>{"294 3", "32767 1"}));
}

// The sound setting is the host's audio; the machine's tones are logged
// whether it is on or off.
TEST(Speaker, TheSoundLogRecordsTheTonesWithTheSoundOff) {
  const console::testing::TempDir dir;
  console::Settings s;
  s.sound = false;
  s.sound_log = (dir / "tones.txt").string();
  console::Machine m(s, "test");
  m.speaker().tone(294, 3);
  EXPECT_EQ(console::testing::read_file(dir / "tones.txt"), "294 3\n");
  EXPECT_EQ(console::headless_record(m).sound_log(), (std::vector<std::string>{"294 3"}));
}

TEST(Speaker, MusicLengthsFollowTempoLengthAndDots) {
  console::MusicState st{120, 4, 4, 1, 0};  // legato: notes sound their full length
  // At tempo 120 a quarter note lasts 60/120 = 0.5 s: C8 is half of it, the dot adds half again
  // (0.75 s), P2 is a rest of two quarters, and N0 is a rest that takes its length from L16.
  auto tones = console::parse_music("T120 L4 C C8 C. P2 L16 N0", st);
  ASSERT_EQ(tones.size(), 5u);
  EXPECT_DOUBLE_EQ(tones[0].seconds, 0.5);
  EXPECT_DOUBLE_EQ(tones[1].seconds, 0.25);
  EXPECT_DOUBLE_EQ(tones[2].seconds, 0.75);
  EXPECT_DOUBLE_EQ(tones[3].seconds, 1.0);
  EXPECT_EQ(tones[3].frequency, 0);
  EXPECT_DOUBLE_EQ(tones[4].seconds, 0.125);
}

TEST(Speaker, OctavesAndAccidentals) {
  console::MusicState st{120, 4, 4, 1, 0};
  // E- and D# must come out as the same pitch. From octave 2, > leads to the C of 261.63 Hz, and
  // <<< halves that three times to 32.70 Hz.
  auto tones = console::parse_music("O3 A O2 G E- E D# > C <<< C", st);
  EXPECT_NEAR(tones[0].frequency, 440, 1e-9);
  EXPECT_NEAR(tones[1].frequency, 196.0, 0.01);
  EXPECT_NEAR(tones[2].frequency, 155.56, 0.01);
  EXPECT_NEAR(tones[3].frequency, 164.81, 0.01);
  EXPECT_NEAR(tones[4].frequency, tones[2].frequency, 1e-9);
  EXPECT_NEAR(tones[5].frequency, 261.63, 0.01);
  EXPECT_NEAR(tones[6].frequency, 32.70, 0.01);  // octave 0 at the bottom
}

TEST(Speaker, NormalStyleSoundsSevenEighthsAndStaccatoThreeQuarters) {
  console::MusicState st{120, 4, 4, 0, 0};
  // Outside legato a note yields two tones, the sounding part and its gap, hence the size of 2;
  // here 0.4375 s of the 0.5 s sound.
  auto normal = console::parse_music("C", st);
  ASSERT_EQ(normal.size(), 2u);
  EXPECT_DOUBLE_EQ(normal[0].seconds, 0.5 * 7 / 8);
  auto staccato = console::parse_music("MS C MN MB MF", st);
  EXPECT_DOUBLE_EQ(staccato[0].seconds, 0.5 * 3 / 4);
}

TEST(Speaker, MusicStateCarriesOverBetweenStrings) {
  console::Settings s;
  console::Machine m(s, "test");
  // Settings alone make no tone, so the log must stay empty while tempo, length and octave are
  // kept for the next play.
  m.speaker().play("T150L50O4");
  EXPECT_TRUE(console::headless_record(m).sound_log().empty());
  m.speaker().play("CDE");
  EXPECT_EQ(console::headless_record(m).sound_log().size(), 6u);  // three notes, each with its gap
  // One note lasts 60/150 * 4/50 = 0.032 s, so three make 0.096 s, about 1.75 ticks with their
  // gaps counted in.
  EXPECT_NEAR(total_ticks(console::headless_record(m).sound_log()), 3 * (60.0 / 150 * 4 / 50) * 18.2, 1e-3);
}

TEST(Speaker, TheWrongAnswerTuneOfTheTestPlaysAsOneString) {
  console::Settings s;
  console::Machine m(s, "test");
  m.speaker().play(std::string("T180 O2 P2 P8 L8 GGG L2 E-") + "P24 P8 L8 FFF L2 D");
  // 2 rests, 3 notes, 1 note, 2 rests, 3 notes, 1 note; every note with its gap
  EXPECT_EQ(console::headless_record(m).sound_log().size(), 4u + 8 * 2);
  const double beat = 60.0 / 180;
  // The gaps lie inside the note lengths, so the nominal lengths suffice: 2.5417 whole notes of
  // 4/3 s each, about 3.39 s.
  const double seconds = beat * 4 * (1.0 / 2 + 1.0 / 8 + 3.0 / 8 + 1.0 / 2 + 1.0 / 24 + 1.0 / 8 + 3.0 / 8 + 1.0 / 2);
  EXPECT_NEAR(m.clock().elapsed(), seconds, 1e-9);
}

TEST(Speaker, MalformedMusicIsAnIllegalCall) {
  for (const char* bad : {"X", "T10", "L65", "O9", "MX", "C99", "N85", "P0"}) {
    // A new state for each string, so that nothing a refused one left behind reaches the next.
    console::MusicState st{120, 4, 4, 0, 0};
    EXPECT_EQ(console::testing::failure_of([&] { console::parse_music(bad, st); }).code,
              console::error::illegal_function_call)
        << bad;
  }
}
