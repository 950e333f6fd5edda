/*
 * Checks the name question, the table page and the score file, each called directly on a headless
 * machine and not through a whole game. Most tests hand a table, a score and a key script to one
 * helper, which runs the question and then waits for a key, so that the last screen can be read
 * once the script has run out. They compare the changed table, the cells on the screen or the
 * bytes on the disk. The other tests read and write the file alone, including one in a folder that
 * refuses the write.
 */
#include <gtest/gtest.h>

#include "high_score_pages.h"

#include "console/failure.h"
#include "headless.h"
#include "text_util.h"

namespace letfermo {
namespace {

using testing::expect_shown;
using testing::LetfermoRun;

// The points fall strictly from 900 to 30, so a score equal to one of them ties with exactly one
// place.
HighScoreTable ranked_table() {
  HighScoreTable t;
  const float points[] = {900, 700, 500, 400, 300, 200, 150, 100, 60, 30};
  for (int i = 0; i < kPlaces; ++i) t.places[i] = HighScoreEntry{"Giocatore " + std::to_string(i + 1), points[i], 3};
  return t;
}

// Columns 18-57 of a table row: name at 18, points at 45, level at 53.
std::string place_row(const std::string& name, const std::string& points, const std::string& level) {
  // The padding puts the points 27 cells after column 18, at 45, and the level 35 cells after it,
  // at 53. The counts are unsigned, so a name must not be longer than 27 bytes: a larger one would
  // wrap round to a huge padding.
  std::string row = name + std::string(27 - name.size(), ' ') + points;
  row += std::string(35 - row.size(), ' ') + level;
  return row + std::string(40 - row.size(), ' ');
}

struct Entry {
  LetfermoRun run;
  HighScoreTable table;
  // Set once enter_high_score has returned; it stays false when the script ends while the question
  // still waits for keys.
  bool finished = false;
};

// enter_high_score, then a waiting read so the screen can be seen.
Entry enter(HighScoreTable table, float score, int level, const std::string& script,
            const GameColours& colours = kColourScheme) {
  Entry e{{}, std::move(table)};
  e.run.run_page(script, [&](console::Machine& m) {
    m.screen().color(7, 0);
    m.screen().clear();
    enter_high_score(m, colours, e.table, score, level);
    e.finished = true;
    // When the script has no key left for this wait, the machine is switched off here, and the
    // final snapshot shows the page as enter_high_score left it.
    m.keyboard().wait();
    return 0;
  });
  return e;
}

TEST(LetfermoHighScores, TieGoesBelowAndTheRestMoveDown) {
  // 400 ties with the fourth place, so Mario gets index 4 and Giocatore 10 drops off the end.
  const Entry e = enter(ranked_table(), 400, 6, "snap box\nkeys Mario\nkey Enter\n");
  ASSERT_TRUE(e.finished);
  EXPECT_EQ(e.table.places[3].name, "Giocatore 4");
  EXPECT_EQ(e.table.places[4].name, "Mario");
  EXPECT_EQ(e.table.places[4].points, 400);
  EXPECT_EQ(e.table.places[4].level, 6);
  EXPECT_EQ(e.table.places[5].name, "Giocatore 5");
  EXPECT_EQ(e.table.places[9].name, "Giocatore 9");

  const console::Snapshot& box = e.run.snap("box");
  EXPECT_EQ(box.text_at(15, 18, 52), frame_top(FrameLine::doubled, 50));
  EXPECT_EQ(box.text_at(21, 18, 52), frame_bottom(FrameLine::doubled, 50));
  expect_shown(box, {
      {17, 18, "║   Bene, il tuo nome e' degno di entrare nella    ║"},
      {18, 18, "║   tabella dei records.                           ║"},
      {19, 18, "║   Scrivilo qui:  _________________________       ║"}});
  EXPECT_EQ(box.attr_at(17, 30), 0x74) << "accent on base";
  EXPECT_EQ(box.cursor_row, 19);
  EXPECT_EQ(box.cursor_col, 37);
}

TEST(LetfermoHighScores, TablePage) {
  HighScoreTable t = ranked_table();
  // The new entry at the top pushes every place down by one: this empty one falls off, and Zero
  // moves from index 8 to 9, which is screen row 18.
  t.places[9] = HighScoreEntry{};
  t.places[8] = HighScoreEntry{"Zero", 60, 0};
  const Entry e = enter(t, 1000, 0, "keys Lucia\nkey Enter\n");
  const console::Snapshot& s = e.run.snap("final");
  EXPECT_EQ(s.text_at(5, 25, 28), "   L F M  High - Scores :   ");
  EXPECT_EQ(s.attr_at(5, 25), 0x47) << "base on accent";
  expect_shown(s, {
      {7, 18, "NOME"},
      {7, 45, "PUNTI"},
      {7, 52, "LIV."}});
  EXPECT_EQ(s.attr_at(7, 18), 0x74);
  EXPECT_EQ(s.text_at(9, 18, 40), place_row("Lucia", " 1000 ", "")) << "level 0 not shown";
  EXPECT_EQ(s.text_at(10, 18, 40), place_row("Giocatore 1", " 900 ", " 3 "));
  EXPECT_EQ(s.text_at(18, 18, 40), place_row("Zero", " 60 ", "")) << "level 0 not shown";
  EXPECT_EQ(s.text_at(2, 1, 80), std::string(80, ' '));
  EXPECT_EQ(s.attr_at(2, 1), 0x77) << "blanks in 7 on base";
  EXPECT_EQ(s.attr_at(22, 80), 0x77);
}

TEST(LetfermoHighScores, MonochromeTablePage) {
  const Entry e = enter(HighScoreTable{}, 2, 1, "keys Ada\nkey Enter\n", kMonochromeScheme);
  const console::Snapshot& s = e.run.snap("final");
  EXPECT_EQ(s.attr_at(5, 25), 0x70);
  EXPECT_EQ(s.attr_at(9, 18), 0x07);
  EXPECT_EQ(s.text_at(9, 18, 40), place_row("Ada", " 2 ", " 1 "));
  EXPECT_EQ(s.text_at(10, 18, 40), std::string(40, ' ')) << "empty places show nothing";
}

TEST(LetfermoHighScores, NoPlaceNoQuestion) {
  // 30 equals the points of the last place, and a tie goes below, which would be an eleventh
  // place.
  const Entry below = enter(ranked_table(), 30, 5, "keys Mario\nkey Enter\n");
  EXPECT_TRUE(below.finished);
  EXPECT_EQ(below.table.places[9].name, "Giocatore 10");
  EXPECT_EQ(below.run.snap("final").text_at(15, 18, 10), std::string(10, ' ')) << "no name box";

  // Empty places hold 0 points, so a score of 0 ties with all ten and earns none. The script has
  // no keys, so finished also shows that nothing was asked.
  const Entry zero = enter(HighScoreTable{}, 0, 5, "");
  EXPECT_TRUE(zero.finished);
  EXPECT_EQ(zero.table.places[0].name, "");
  EXPECT_EQ(zero.table.places[0].points, 0);
}

TEST(LetfermoHighScores, NamesAskedAgain) {
  struct Case {
    const char* what;
    const char* script;
    const char* stored;
  };
  const Case cases[] = {
      {"26 characters, then 25", "keys ABCDEFGHIJKLMNOPQRSTUVWXYZ\nkey Enter\nsnap again\nkeys ABCDEFGHIJKLMNOPQRSTUVWXY\nkey Enter\n",
       "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"a comma would break the file", "keys Rossi, Mario\nkey Enter\nsnap again\nkeys Mario Rossi\nkey Enter\n",
       "Mario Rossi"},
      {"blanks at the ends dropped", "keys    Anna  \nsnap again\nkey Enter\n", "Anna"},
      {"empty name", "snap again\nkey Enter\n", ""},
  };
  for (const Case& c : cases) {
    const Entry e = enter(HighScoreTable{}, 10, 2, c.script);
    ASSERT_TRUE(e.finished) << c.what;
    EXPECT_EQ(e.table.places[0].name, c.stored) << c.what;
  }
  // The snapshot comes after the refused name: the field shows its 25 underscores again, with
  // nothing left of the old text.
  const Entry refused = enter(HighScoreTable{}, 10, 2, cases[0].script);
  EXPECT_EQ(refused.run.snap("again").text_at(19, 37, 33), "_________________________       ║");
  const Entry comma = enter(HighScoreTable{}, 10, 2, cases[1].script);
  EXPECT_EQ(comma.run.snap("again").text_at(19, 37, 25), "_________________________");
}

TEST(LetfermoHighScores, LongTypingStaysInsideTheBox) {
  const Entry e = enter(HighScoreTable{}, 10, 2,
                        "keys 0123456789012345678901234567890123456789\nsnap typed\nkey Enter\nkeys Eva\nkey Enter\n");
  // Of the 40 characters typed, 31 show in columns 37 to 67, short of the frame at column 69.
  // Enter then has the name refused for passing 25 characters, and Eva is the second answer.
  EXPECT_EQ(e.run.snap("typed").text_at(19, 37, 33), "0123456789012345678901234567890 ║");
  EXPECT_EQ(e.table.places[0].name, "Eva");
}

TEST(LetfermoHighScores, FileWrittenAndReadBack) {
  LetfermoRun run;
  HighScoreTable t = ranked_table();
  // An empty name must still take a line of its own, or every later line would be read as the
  // wrong field. The accented letter in the next name is UTF-8 in memory and the single byte 0x95
  // in the file.
  t.places[2].name = "";
  t.places[3].name = "Niccolò";
  run.run_page("", [&](console::Machine& m) {
    write_high_scores(m, t);
    return 0;
  });
  const std::string bytes = run.disk().read("LETFERMO.RES");
  EXPECT_EQ(bytes.substr(0, 45), "Giocatore 1\r\n 900 \r\n 3 \r\nGiocatore 2\r\n 700 \r\n");
  EXPECT_NE(bytes.find("\r\n\r\n 500 \r\n 3 \r\nNiccol\x95\r\n 400 \r\n"), std::string::npos) << "CP437, empty name";

  HighScoreTable back;
  // A second page on the same run sees the same disk, so this reads the file written above.
  run.run_page("", [&](console::Machine& m) {
    back = read_high_scores(m);
    return 0;
  });
  for (int i = 0; i < kPlaces; ++i) {
    EXPECT_EQ(back.places[i].name, t.places[i].name);
    EXPECT_EQ(back.places[i].points, t.places[i].points);
    EXPECT_EQ(back.places[i].level, t.places[i].level);
  }
}

// On the disk as soon as the name is complete: a window closed on the table
// page loses nothing.
TEST(LetfermoHighScores, TheTableIsWrittenAsSoonAsTheNameIsComplete) {
  // 450 lies between 500 and 400, so the entry goes to index 3, between the third and the old
  // fourth place.
  const Entry e = enter(ranked_table(), 450, 6, "keys Mario\nkey Enter\n");
  ASSERT_TRUE(e.finished);
  EXPECT_EQ(e.run.status(), 3) << "the machine was switched off on the table page";
  const std::string bytes = e.run.disk().read("LETFERMO.RES");
  EXPECT_NE(bytes.find(" 500 \r\n 3 \r\nMario\r\n 450 \r\n 6 \r\nGiocatore 4\r\n"), std::string::npos) << bytes;
}

TEST(LetfermoHighScores, MissingFileGivesAnEmptyTable) {
  // Starts filled, so the empty names and zeros checked below can come only from read_high_scores.
  HighScoreTable t = ranked_table();
  LetfermoRun().run_page("", [&](console::Machine& m) {
    t = read_high_scores(m);
    return 0;
  });
  for (const HighScoreEntry& e : t.places) {
    EXPECT_EQ(e.name, "");
    EXPECT_EQ(e.points, 0);
    EXPECT_EQ(e.level, 0);
  }
}

TEST(LetfermoHighScores, UnwritableFileIsAFailureAndLeavesTheOldOne) {
  if (auto why = console::testing::no_scratch_for_unprivileged()) GTEST_SKIP() << *why;
  LetfermoRun run(console::testing::Reach::unprivileged);
  run.disk().write("LETFERMO.RES", "Vecchio\r\n 5 \r\n 1 \r\n");
  // As a user whom the folder's mode binds: root writes anywhere.
  std::filesystem::permissions(run.disk().path(), std::filesystem::perms(0555));
  // Mode 0555 bars creating or renaming entries in the folder, so no new file can take the old
  // one's place. The failure code comes out as text because the callback returns a string.
  const std::string code = console::testing::run_unprivileged([&] {
    int failure = 0;
    run.run_page("", [&](console::Machine& m) {
      failure = console::testing::failure_of([&] { write_high_scores(m, ranked_table()); }).code;
      return 0;
    });
    return std::to_string(failure);
  });
  // The owner gets full access back before the file is read again, and so that the scratch folder
  // can be cleared away.
  std::filesystem::permissions(run.disk().path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(code, std::to_string(console::error::permission_denied));
  EXPECT_EQ(run.disk().read("LETFERMO.RES"), "Vecchio\r\n 5 \r\n 1 \r\n");
}

}  // namespace
}  // namespace letfermo
