// One whole game as a user plays it, from the instruction page to the
// high-score file written at the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "board.h"
#include "high_score_table.h"
#include "headless.h"
#include "letfermo.h"
#include "text_util.h"

namespace letfermo {
namespace {

using console::testing::lines_of;
using testing::LetfermoRun;

// Gathers the capital letters on rows 2 to 22, column by column, as a string that can be typed
// back as keys. char_at gives UTF-8 text, so frame and block characters are longer than one byte
// and drop out at the size test.
std::string board_letters(const console::Snapshot& s) {
  std::string out;
  for (int i = 0; i < kColumns; ++i)
    for (int row = 2; row <= 22; ++row) {
      const std::string ch = s.char_at(row, screen_column(i));
      if (ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z') out += ch;
    }
  return out;
}

TEST(LetfermoWholeGame, FromTheInstructionPageToTheHighScoreFile) {
  LetfermoRun g;
  g.disk().install_shipped("LETFERMO.RES");
  const std::string shipped = g.disk().read("LETFERMO.RES");
  ASSERT_EQ(lines_of(shipped).size(), 30u);

  const std::string opening = "snap page\nkeys c\nkeys s\nkey Enter\nsnap speed\nkeys 8\n";
  // The letters are not known beforehand, so a first run stops at the board to read them. The
  // second run repeats the same opening and relies on getting the same board; with another one the
  // typed letters would not fit.
  g.run(opening + "snap board\n");
  const std::string letters = board_letters(g.snap("board"));
  ASSERT_EQ(letters.size(), 40u);
  EXPECT_EQ(g.disk().read("LETFERMO.RES"), shipped) << "the script ran out: nothing written";

  // Typing all 40 letters clears the first board. On the second no letter is typed, so the wait of
  // 120 lets the invasion come and the name can be entered.
  g.run(opening + "keys " + letters +
        "\nsnap cleared\nkey Enter\nsnap next\nwait 120\nsnap over\nkeys Giovanni\n"
        "key Enter\nsnap table\nkey Esc\n");
  EXPECT_EQ(g.status(), 0);

  const console::Snapshot& page = g.snap("page");
  EXPECT_EQ(page.text_at(7, 17, 36), "LETFERMO: GIOCO DI ABILITA' DIGITALE");
  EXPECT_EQ(page.text_at(19, 10, 31), "Colore o Monocromatico? (C/M) _");

  const console::Snapshot& speed = g.snap("speed");
  EXPECT_EQ(speed.text_at(24, 5, 16), "PUNTEGGIO :    0");
  // Colour 7 on background 4: the base and accent of the colour choice. The name field further
  // down has them reversed, 0x74.
  EXPECT_EQ(speed.attr_at(1, 40), 0x47);
  EXPECT_EQ(speed.text_at(7, 7, 40), blanks(40)) << "the instruction page is gone";

  const console::Snapshot& cleared = g.snap("cleared");
  EXPECT_EQ(cleared.text_at(13, 18, 52), "║            ora aumentiamo la velocità.           ║");
  // The game was started at 8, and clearing one board raises the level to 9, the value that also
  // goes into the file.
  EXPECT_EQ(cleared.text_at(24, 62, 5), ":  9 ");
  for (int i = 0; i < kColumns; ++i) {
    bool blocked = false;
    // A block in any row will do; what counts is that no column is left without one.
    for (int row = 2; row <= 22; ++row) blocked = blocked || cleared.char_at(row, screen_column(i)) == "▄";
    EXPECT_TRUE(blocked) << "column " << screen_column(i);
  }

  const console::Snapshot& next = g.snap("next");
  EXPECT_EQ(board_letters(next).size(), 40u);
  EXPECT_NE(board_letters(next), letters) << "a new board";

  const console::Snapshot& over = g.snap("over");
  EXPECT_EQ(over.text_at(10, 18, 52), "║                I N V A S I O N E                 ║");
  EXPECT_EQ(over.text_at(19, 18, 52), "║   Scrivilo qui:  _________________________       ║");
  EXPECT_EQ(over.attr_at(19, 37), 0x74);

  const console::Snapshot& table = g.snap("table");
  // Read from the screen, so that the expected file follows what this run earned instead of a
  // fixed figure.
  const float score = std::stof(table.text_at(24, 17, 4));
  EXPECT_GE(score, 80);
  EXPECT_EQ(table.text_at(5, 25, 28), "   L F M  High - Scores :   ");
  EXPECT_EQ(table.text_at(22, 1, 80),
            "    Premi un tasto per iniziare una nuova partita oppure ESC per terminare.     ");
  EXPECT_EQ(table.text_at(24, 62, 5), ":  9 ");

  // The expected file: the shipped table with the new place below every
  // place of as many points or more.
  std::vector<std::string> lines = lines_of(shipped);
  // Line place * 3 + 1 holds the points of a place. Stepping past equal points puts a tie below,
  // as place_for does: under a top three of 230, 184 and 152, a score of 152 gets index 3 and 153
  // gets index 2.
  int place = 0;
  while (place < kPlaces && std::stof(lines[place * 3 + 1]) >= score) ++place;
  ASSERT_LT(place, kPlaces);
  const std::string points = " " + std::to_string(static_cast<int>(score)) + " ";
  lines.insert(lines.begin() + place * 3, {"Giovanni", points, " 9 "});
  // The insertion made 33 lines; cutting back to 30 drops the three lines of the old tenth place.
  lines.resize(30);
  std::string expected;
  for (const auto& l : lines) expected += l + "\r\n";
  EXPECT_EQ(g.disk().read("LETFERMO.RES"), expected);

  EXPECT_EQ(table.text_at(9 + place, 18, 8), "Giovanni");
  EXPECT_EQ(table.text_at(9 + place, 45, static_cast<int>(points.size())), points);
  EXPECT_EQ(table.text_at(9 + place, 53, 3), " 9 ");
  // Index 0 is on row 9. The new entry must have gone below the shipped leader for this to hold.
  EXPECT_EQ(table.text_at(9, 18, 5), "Marco");

  const console::Snapshot& final_screen = g.snap("final");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(final_screen.text_at(row, 1, 80), blanks(80)) << row;
  EXPECT_EQ(final_screen.attr_at(12, 40), 0x07);

  // Sound on: three notes for each block, then the invasion tone.
  std::vector<std::string> sounds;  // the gaps between notes left out
  for (const std::string& t : g.sound_log())
    if (t.rfind("32767 ", 0) != 0) sounds.push_back(t);
  // 40 blocks of three notes and one closing tone make 121 sounds, the tone at index 120. Index
  // 117 is therefore the first note of the fortieth block.
  ASSERT_EQ(sounds.size(), 40u * 3 + 1);
  EXPECT_EQ(sounds.back(), "40 20");
  EXPECT_EQ(sounds[0].substr(0, 4), "523.") << "C of octave 4";
  EXPECT_EQ(sounds[1].substr(0, 4), "587.");
  EXPECT_EQ(sounds[2].substr(0, 4), "659.");
  EXPECT_EQ(sounds[0], sounds[117]) << "the same CDE each time";

  // The next start reads the table back and writes it the same.
  g.run("keys cn\nkey Enter\nkeys 0\nkey Esc\n");
  EXPECT_EQ(g.status(), 0);
  EXPECT_EQ(g.disk().read("LETFERMO.RES"), expected);
}

TEST(LetfermoWholeGame, SilentWhenTheSoundIsOff) {
  LetfermoRun g;
  const std::string opening = "keys cn\nkey Enter\nkeys 9\n";
  g.run(opening + "snap board\n");
  const std::string letters = board_letters(g.snap("board"));
  // Only five letters are typed, so the board is not cleared and the wait ends the game; blocks
  // and invasion both happen with the sound off.
  g.run(opening + "keys " + letters.substr(0, 5) + "\nwait 120\nkeys Ada\nkey Enter\nkey Esc\n");
  EXPECT_EQ(g.status(), 0);
  EXPECT_TRUE(g.sound_log().empty());
  // No shipped file was installed for this run, so the table starts empty and the new score takes
  // the first place.
  EXPECT_EQ(lines_of(g.disk().read("LETFERMO.RES"))[0], "Ada");
}

}  // namespace
}  // namespace letfermo
