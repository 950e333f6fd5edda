/*
 * Plays the whole game headless from key scripts and checks what the player would see, the score
 * file left on the disk and the sounds made. Many tests work in two passes: a first run takes a
 * snapshot to learn which letters the board holds, and a second run repeats the same script with
 * keys chosen from it. That works only because equal scripts give equal boards, which one test
 * checks by itself. A score file that matters is put on the run's disk beforehand. The last tests
 * skip the scripts and call single steps of the game on a state built by hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "game.h"

#include <algorithm>
#include <functional>

#include "console/numbers.h"
#include "headless.h"
#include "letfermo.h"
#include "text_util.h"

namespace letfermo {
namespace {

using testing::expect_shown;
using testing::LetfermoRun;

// Colour scheme, sound off, speed `speed`.
std::string start(int speed, bool sound = false) {
  // The answers must come in the order the game asks for them: colour, sound, Enter to leave the
  // page, then the speed. The speed is a single key, so it has to be 0 to 9.
  return std::string("keys c") + (sound ? "s" : "n") + "\nkey Enter\nkeys " + std::to_string(speed) + "\n";
}

struct SeenColumn {
  char letter = 0;  // 0 when none stands in the column
  int row = 0;
  bool blocked = false;
};
using SeenBoard = std::array<SeenColumn, kColumns>;

// Reads the board back from the screen, rows 2 to 22 of each letter column; row 24 stays out
// because the status line has capitals of its own. A find on a lower row overwrites an earlier one
// in the same column. The snapshot must have no box over the field, since capitals in a box would
// be read as letters of the board.
SeenBoard seen_board(const console::Snapshot& s) {
  SeenBoard b;
  for (int i = 0; i < kColumns; ++i) {
    for (int row = 2; row <= 22; ++row) {
      const std::string ch = s.char_at(row, screen_column(i));
      // A cell's text is UTF-8, so the half block is three bytes long and fails the size test
      // meant for plain letters.
      if (ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z') b[i] = SeenColumn{ch[0], row, false};
      if (ch == "▄") b[i] = SeenColumn{0, row, true};
    }
  }
  return b;
}

// Blocked and empty columns are skipped, so a position in the result equals a column index only
// while every column holds a letter.
std::string letters_of(const SeenBoard& b) {
  std::string out;
  for (const SeenColumn& c : b)
    if (c.letter) out += c.letter;
  return out;
}

std::string lines_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// The score file has to be on the disk before the run starts; a null pointer means the game finds
// none.
LetfermoRun play(const std::string& script, const std::string* high_scores = nullptr) {
  LetfermoRun g;
  if (high_scores) g.disk().write("LETFERMO.RES", *high_scores);
  g.run(script);
  return g;
}

// Ten places of three lines each: name, points, level. The numbers keep a blank on both sides and
// the places run from high to low, as the game writes them, so reading and rewriting must give the
// same bytes.
const std::string kSomeScores = lines_text({"Anna", " 50 ", " 2 ", "Bruno", " 20 ", " 1 ", "", " 0 ", " 0 ", "",
                                            " 0 ", " 0 ", "", " 0 ", " 0 ", "", " 0 ", " 0 ", "", " 0 ", " 0 ", "",
                                            " 0 ", " 0 ", "", " 0 ", " 0 ", "", " 0 ", " 0 "});

TEST(LetfermoGame, SpeedQuestionScreen) {
  const LetfermoRun g = play("keys c\nkeys n\nkey Enter\nsnap speed\n");
  const console::Snapshot& s = g.snap("speed");
  EXPECT_EQ(s.text_at(1, 1, 80), blanks(80));
  // An attribute holds the background in its high digit and the foreground in its low one, with
  // the top bit for blinking: 0x47 is 7 on 4, and 0xF0 is 0x70 blinking.
  EXPECT_EQ(s.attr_at(1, 1), 0x47);
  EXPECT_EQ(s.attr_at(1, 80), 0x47);
  EXPECT_EQ(s.attr_at(23, 1), 0x47);
  EXPECT_EQ(s.attr_at(12, 40), 0x77) << "field blanks in 7 on base";
  EXPECT_EQ(s.text_at(24, 1, 80), "    PUNTEGGIO :    0              Livello di velocita' (0-9) : _                ");
  EXPECT_EQ(s.attr_at(24, 5), 0x70);
  EXPECT_EQ(s.attr_at(24, 1), 0x70);
  EXPECT_EQ(s.attr_at(24, 64), 0xF0) << "blinking contrast on base";
  EXPECT_EQ(s.border, 0);
  EXPECT_EQ(s.text_at(25, 1, 80), blanks(80));
}

TEST(LetfermoGame, EscapeAtTheSpeedQuestionWritesNothing) {
  const LetfermoRun none = play("keys cn\nkey Enter\nkeys x\nkey Esc\n");
  EXPECT_EQ(none.status(), 0);
  EXPECT_FALSE(none.disk().has("LETFERMO.RES"));
  EXPECT_EQ(none.snap("final").text_at(24, 1, 80), blanks(80)) << "screen cleared";

  // The file breaks off after the points, with no line end. Escape comes before any game here, so
  // these exact bytes must stay and not be filled up to ten places.
  const std::string damaged = "Anna\r\n 50";
  const LetfermoRun kept = play("keys cn\nkey Enter\nkey Esc\n", &damaged);
  EXPECT_EQ(kept.disk().read("LETFERMO.RES"), damaged);
}

TEST(LetfermoGame, FirstBoard) {
  const LetfermoRun g = play(start(5) + "snap board\n");
  const console::Snapshot& s = g.snap("board");
  const SeenBoard b = seen_board(s);
  int risen = 0;
  for (int i = 0; i < kColumns; ++i) {
    ASSERT_NE(b[i].letter, 0) << "column " << screen_column(i);
    EXPECT_EQ(s.attr_at(b[i].row, screen_column(i)), 0x07) << "base on contrast";
    EXPECT_EQ(s.char_at(b[i].row, screen_column(i) - 1), " ");
    EXPECT_EQ(s.attr_at(b[i].row, screen_column(i) - 1), 0x77);
    // The one letter that rose stands on row 21 and has left a blank in 0x07 on row 22; the other
    // 39 still stand where they began.
    if (b[i].row == 21) {
      ++risen;
      EXPECT_EQ(s.char_at(22, screen_column(i)), " ");
      EXPECT_EQ(s.attr_at(22, screen_column(i)), 0x07) << "the bar left behind";
    } else {
      EXPECT_EQ(b[i].row, 22);
    }
  }
  EXPECT_EQ(risen, 1) << "one letter rises a step";
  EXPECT_EQ(s.text_at(24, 62, 4), ": 5 ");
  EXPECT_EQ(s.attr_at(24, 64), 0x70);
}

TEST(LetfermoGame, SameEveryRun) {
  const LetfermoRun a = play(start(3) + "snap board\n");
  const LetfermoRun b = play(start(3) + "snap board\n");
  EXPECT_EQ(letters_of(seen_board(a.snap("board"))), letters_of(seen_board(b.snap("board"))));
}

// Plays n steps with a key that blocks nothing, and returns the board then.
SeenBoard board_after_idle_steps(int n, std::string* script) {
  std::string s = start(9);
  // Each step uses up one key, so n keys make n steps after the first. A digit and an extended key
  // take turns, and neither stands for a letter.
  for (int i = 0; i < n; ++i) s += i % 2 ? "keys 1\n" : "key ext 59\n";
  *script = s;
  // The script is handed back without the snapshot, so the caller can repeat the same steps and
  // add a key of its own.
  return seen_board(play(s + "snap board\n").snap("board"));
}

TEST(LetfermoGame, BlocksTheHighestLetterOfItsKind) {
  // Let letters rise until some letter stands higher than one of its kind
  // further left, then type it in small.
  for (int n = 1; n < 200; ++n) {
    // Each n replays the game from its start with one idle step more than the last try.
    std::string script;
    const SeenBoard b = board_after_idle_steps(n, &script);
    for (int right = 0; right < kColumns; ++right) {
      for (int left = 0; left < right; ++left) {
        // A smaller row is higher on the screen: an A on row 22 at the left and an A on row 20 at
        // the right are the pair wanted.
        if (b[left].letter != b[right].letter || b[left].row <= b[right].row) continue;
        const char letter = b[right].letter;
        // Another letter of the kind may stand higher than this pair, so the whole board is
        // searched: with rows 22, 20 and 19 the one on 19 must be blocked.
        int highest = right;
        for (int i = 0; i < kColumns; ++i)
          if (b[i].letter == letter && b[i].row < b[highest].row) highest = i;
        const int row = b[highest].row;
        // Adding 32 turns an ASCII capital into its small letter, A at 65 into a at 97.
        const LetfermoRun g = play(script + "keys " + std::string(1, static_cast<char>(letter + 32)) + "\nsnap after\n");
        const console::Snapshot& after = g.snap("after");
        EXPECT_EQ(after.char_at(row, screen_column(highest)), "▄");
        EXPECT_EQ(after.attr_at(row, screen_column(highest)), 0x70) << "contrast on base";
        const SeenBoard a = seen_board(after);
        for (int i = 0; i < kColumns; ++i) {
          if (i == highest) continue;
          EXPECT_FALSE(a[i].blocked) << i;
        }
        // The score began at 0, so the field shows the points of this one block.
        EXPECT_EQ(after.text_at(24, 17, 4), console::format_using("####", {points_for_row(row)}));
        return;
      }
    }
  }
  FAIL() << "no board with a letter standing above its kind";
}

TEST(LetfermoGame, EqualRowsBlockTheLeftmost) {
  const std::string script = start(9);
  const SeenBoard b = seen_board(play(script + "snap board\n").snap("board"));
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::vector<int> at;
    bool all_bottom = true;
    // After the first step one letter stands on row 21, so its kind is passed over: there the
    // height would decide and not the column.
    for (int i = 0; i < kColumns; ++i)
      if (b[i].letter == letter) at.push_back(i), all_bottom = all_bottom && b[i].row == 22;
    if (at.size() < 2 || !all_bottom) continue;
    const LetfermoRun g = play(script + "keys " + std::string(1, letter) + "\nsnap after\n");
    const console::Snapshot& after = g.snap("after");
    const SeenBoard a = seen_board(after);
    EXPECT_TRUE(a[at[0]].blocked);
    EXPECT_EQ(after.char_at(22, screen_column(at[0])), "▄");
    for (std::size_t k = 1; k < at.size(); ++k) EXPECT_EQ(a[at[k]].letter, letter);
    EXPECT_EQ(after.text_at(24, 17, 4), "   2") << "2 points on row 22";
    return;
  }
  FAIL() << "no letter twice on the bottom row";
}

TEST(LetfermoGame, KeysThatBlockNothing) {
  const std::string script = start(9);
  const SeenBoard b = seen_board(play(script + "snap board\n").snap("board"));
  const std::string present = letters_of(b);
  // Stays 0 when the 40 columns happen to hold all 26 letters; the test then leaves out the absent
  // letter and checks the other keys.
  char absent = 0;
  for (char c = 'A'; c <= 'Z' && !absent; ++c)
    if (present.find(c) == std::string::npos) absent = c;
  std::string keys = "keys 7\nkey ext 59\nkey Tab\nkey Enter\n";
  if (absent) keys += "keys " + std::string(1, absent) + "\n";
  const LetfermoRun g = play(script + keys + "snap after\n");
  const console::Snapshot& after = g.snap("after");
  for (const SeenColumn& c : seen_board(after)) EXPECT_FALSE(c.blocked);
  EXPECT_EQ(after.text_at(24, 17, 4), "   0");
}

TEST(LetfermoGame, SpacePausesAndTheNextKeyOnlyEndsThePause) {
  const std::string script = start(9);
  const SeenBoard b = seen_board(play(script + "snap board\n").snap("board"));
  const std::string letter(1, b[0].letter);
  // At speed 9 a step lasts 0.05 s, so 30 seconds without a pause would be 600 steps. The key that
  // ends the pause is a letter standing on the board, to show that it is used up and blocks
  // nothing.
  const LetfermoRun g = play(script + "key Space\nwait 30\nkeys " + letter + "\nsnap after\n");
  const console::Snapshot& after = g.snap("after");
  EXPECT_GE(after.time, 30);
  for (const SeenColumn& c : seen_board(after)) EXPECT_FALSE(c.blocked);
  int risen = 0;
  for (const SeenColumn& c : seen_board(after)) risen += 22 - c.row;
  // Each step lifts one letter by one row, so one step before the pause and one after it make 2.
  EXPECT_EQ(risen, 2) << "the board stood still during the pause";

  // Escape in play would end the game and write the table. The later snapshot and the absent file
  // together show that play went on.
  const LetfermoRun esc = play(script + "key Space\nkey Esc\nsnap after\n");
  EXPECT_NO_THROW(esc.snap("after")) << "Escape only ended the pause";
  EXPECT_FALSE(esc.disk().has("LETFERMO.RES"));
}

TEST(LetfermoGame, EscapeDuringPlayWritesTheTable) {
  const LetfermoRun g = play(start(4) + "keys 1\nkey Esc\n", &kSomeScores);
  EXPECT_EQ(g.status(), 0);
  EXPECT_EQ(g.disk().read("LETFERMO.RES"), kSomeScores) << "read and written back the same";
  const console::Snapshot& s = g.snap("final");
  EXPECT_EQ(s.text_at(12, 1, 80), blanks(80));
  EXPECT_EQ(s.attr_at(12, 1), 0x70) << "cleared in the current colours";
}

TEST(LetfermoGame, MissingOrShortFileStillPlays) {
  const LetfermoRun missing = play(start(4) + "key Esc\n");
  EXPECT_EQ(missing.status(), 0);
  std::vector<std::string> empty;
  // An empty place still takes three lines, with an empty name and two zeros.
  for (int i = 0; i < kPlaces; ++i) empty.insert(empty.end(), {"", " 0 ", " 0 "});
  EXPECT_EQ(missing.disk().read("LETFERMO.RES"), lines_text(empty));

  const std::string short_file = "Anna\r\n 50 \r\n 2 \r\nBruno\r\n";
  const LetfermoRun cut = play(start(4) + "key Esc\n", &short_file);
  std::vector<std::string> kept = empty;
  // The four lines found before the file ends are kept. Bruno has no points or level line, so both
  // become 0, like the places after him.
  kept[0] = "Anna", kept[1] = " 50 ", kept[2] = " 2 ", kept[3] = "Bruno";
  EXPECT_EQ(cut.disk().read("LETFERMO.RES"), lines_text(kept));
}

// Said at the start with the message its write would give, before a whole
// game is played for a table that cannot be kept.
TEST(LetfermoGame, TableThatCannotBeWrittenStopsBeforeTheFirstGame) {
  struct Case {
    const char* what;
    // Puts the obstacle at the score file's path before the run starts.
    std::function<void(const std::filesystem::path&)> make;
    const char* message;
  };
  const Case cases[] = {
      {"a folder in its place", [](const auto& file) { std::filesystem::create_directories(file / "inside"); },
       "Nome di file errato"},
      {"a FIFO in its place", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
       "Nome di file errato"},
      {"a file made read-only",
       [](const auto& file) {
         console::testing::write_file(file, kSomeScores);
         std::filesystem::permissions(file, std::filesystem::perms::owner_read);
       },
       "Permesso negato"},
  };
  for (const Case& c : cases) {
    LetfermoRun g;
    c.make(g.disk() / "LETFERMO.RES");
    g.run(start(4) + "snap playing\nkey Esc\n");
    // Asking for a snapshot that was never taken throws, so the throw proves that the script never
    // got as far as a board.
    EXPECT_THROW(g.snap("playing"), std::runtime_error) << c.what << ": no game was played";
    EXPECT_EQ(g.status(), 1) << c.what;
    bool shown = false;
    for (int row = 1; row <= 25; ++row)
      shown = shown || g.snap("final").text_at(row, 1, 80).find(c.message) != std::string::npos;
    EXPECT_TRUE(shown) << c.what;
    int files = 0;
    // Counts whatever else lies in the folder, such as a leftover temporary file.
    for (const auto& e : std::filesystem::directory_iterator(g.disk().path())) files += e.path().filename() != "LETFERMO.RES";
    EXPECT_EQ(files, 0) << c.what << ": nothing left beside it";
    // The folder and the FIFO must not have turned into a plain file. The read-only case starts as
    // a plain file, so it is left out here.
    EXPECT_FALSE(std::filesystem::is_regular_file(g.disk() / "LETFERMO.RES") && std::string(c.what) != "a file made read-only")
        << c.what << ": never replaced";
  }
}

// The board after the first step, and its letters typed one a step.
std::string clear_board_keys(const std::string& script) {
  // A letter standing in two columns comes twice in the keys, and each key blocks one column of
  // its kind, so the 40 keys clear the board whichever of the two goes first.
  const SeenBoard b = seen_board(play(script + "snap board\n").snap("board"));
  return "keys " + letters_of(b) + "\n";
}

TEST(LetfermoGame, ClearedBoardRaisesTheSpeed) {
  const std::string script = start(4);
  const LetfermoRun g = play(script + clear_board_keys(script) + "snap cleared\nkey Enter\nsnap next\n");
  const console::Snapshot& s = g.snap("cleared");
  EXPECT_EQ(s.text_at(24, 62, 5), ":  5 ") << "the new speed a column further right";
  EXPECT_EQ(s.attr_at(24, 65), 0x74) << "accent on base";
  EXPECT_EQ(s.text_at(10, 18, 52), frame_top(FrameLine::doubled, 50));
  EXPECT_EQ(s.text_at(11, 18, 52), frame_side(FrameLine::doubled, 50));
  expect_shown(s, {
      {12, 18, "║          BENE, HAI TERMINATO IL QUADRO,          ║"},
      {13, 18, "║            ora aumentiamo la velocità.           ║"},
      {15, 18, "║          PREMI UN TASTO PER CONTINUARE...        ║"}});
  EXPECT_EQ(s.text_at(17, 18, 52), frame_bottom(FrameLine::doubled, 50));
  EXPECT_EQ(s.attr_at(15, 18), 0x74);
  // 0xF4 is 0x74 with the blink bit set. The text fills columns 29 to 60, so column 61 is steady
  // again.
  EXPECT_EQ(s.attr_at(15, 29), 0xF4) << "blinking accent";
  EXPECT_EQ(s.attr_at(15, 61), 0x74);
  EXPECT_GE(std::stoi(s.text_at(24, 17, 4)), 80) << "40 letters, 2 points at least";

  const console::Snapshot& n = g.snap("next");
  const SeenBoard b = seen_board(n);
  for (const SeenColumn& c : b) EXPECT_NE(c.letter, 0) << "a full new board";
  EXPECT_EQ(n.text_at(12, 18, 52), blanks(52)) << "box cleared";
  EXPECT_EQ(n.attr_at(12, 18), 0x77);
}

TEST(LetfermoGame, ClearedBoardAtTopSpeed) {
  const std::string script = start(9);
  const LetfermoRun g = play(script + clear_board_keys(script) + "snap cleared\nkey Esc\n", &kSomeScores);
  // Speed 9 cannot rise, so the second line of the box reads differently and the digit stays in
  // column 64 instead of moving to 65.
  const console::Snapshot& s = g.snap("cleared");
  EXPECT_EQ(s.text_at(13, 18, 52), "║               passiamo al prossimo.              ║");
  EXPECT_EQ(s.text_at(24, 62, 5), ": 9  ") << "the speed stays 9";
  EXPECT_EQ(g.status(), 0);
  EXPECT_EQ(g.disk().read("LETFERMO.RES"), kSomeScores) << "Escape at the pause writes the table";
}

TEST(LetfermoGame, InvasionEndsTheGame) {
  // At 0.05 s a step, 120 seconds hold about 2400 steps. The 40 letters have 20 rows each between
  // row 22 and row 2, 800 rises together, so one must break through well before the wait ends.
  const LetfermoRun g = play(start(9, true) + "wait 120\nsnap over\nkeys x\nsnap again\n", &kSomeScores);
  const console::Snapshot& s = g.snap("over");
  EXPECT_EQ(s.text_at(8, 18, 52), frame_top(FrameLine::doubled, 50));
  EXPECT_EQ(s.text_at(9, 18, 52), frame_side(FrameLine::doubled, 50));
  EXPECT_EQ(s.text_at(10, 18, 52), "║                I N V A S I O N E                 ║");
  EXPECT_EQ(s.text_at(12, 18, 52), frame_side(FrameLine::doubled, 50));
  EXPECT_EQ(s.text_at(13, 18, 52), frame_bottom(FrameLine::doubled, 50));
  EXPECT_EQ(s.attr_at(10, 30), 0x74);
  EXPECT_EQ(s.text_at(17, 18, 52).find("Bene"), std::string::npos) << "score 0 earns no place";
  EXPECT_EQ(s.text_at(1, 1, 80), blanks(80)) << "nothing reaches row 1";
  EXPECT_EQ(s.attr_at(1, 1), 0x47);
  EXPECT_EQ(s.text_at(22, 1, 80),
            "    Premi un tasto per iniziare una nuova partita oppure ESC per terminare.     ");
  EXPECT_EQ(s.attr_at(22, 1), 0x74);
  // the letter that got through left its bar up to row 2
  bool bar_to_top = false;
  for (int i = 0; i < kColumns; ++i) {
    const int col = screen_column(i);
    // One column with a bar from row 2 to row 21 is enough. Row 22 is left out because the prompt
    // covers it, and cells under the box count as full since the bar cannot be seen there. A
    // column that passes beneath the box must still show its bar on rows 2 to 7 and 14 to 21.
    bool full = true;
    for (int row = 2; row <= 21 && full; ++row) {
      const bool under_box = row >= 8 && row <= 13 && col >= 18 && col <= 69;
      full = under_box || (s.attr_at(row, col) == 0x07 && s.char_at(row, col) == " ");
    }
    bar_to_top = bar_to_top || full;
  }
  EXPECT_TRUE(bar_to_top);
  ASSERT_FALSE(g.sound_log().empty());
  EXPECT_EQ(g.sound_log().back(), "40 20");
  EXPECT_EQ(g.sound_log().size(), 1u) << "no block, only the invasion tone";

  // The key typed at the prompt leads back to the speed question, with the score at 0 and the box
  // gone.
  const console::Snapshot& again = g.snap("again");
  EXPECT_EQ(again.text_at(24, 1, 80),
            "    PUNTEGGIO :    0              Livello di velocita' (0-9) : _                ");
  EXPECT_EQ(again.text_at(10, 18, 52), blanks(52));
}

TEST(LetfermoGame, GameOverEntersBelowAnEqualScore) {
  const std::string script = start(9);
  const std::string letters = letters_of(seen_board(play(script + "snap board\n").snap("board")));
  // Six letters that stand on the board earn at least 2 points each, hence 12 or more. The wait
  // then lets the game end by invasion, and the name answers the question that follows.
  const std::string game = script + "keys " + letters.substr(0, 6) + "\nwait 120\nkeys Nuovo\nkey Enter\nsnap table\nkey Esc\n";
  // The first run has no score file and serves to learn the score. The second run repeats it, so
  // the fixture can be built around that number: one place above it, one equal and one a point
  // below.
  const LetfermoRun first = play(game);
  const int score = std::stoi(first.snap("table").text_at(24, 17, 4));
  ASSERT_GE(score, 12);

  auto print_form = [](int n) { return " " + std::to_string(n) + " "; };
  std::vector<std::string> table = {"Alta", print_form(score + 5), " 3 ", "Pari", print_form(score), " 4 ",
                                    "Bassa", print_form(score - 1), " 2 "};
  // Filling up with 1 point keeps the table in falling order, as score - 1 is at least 11.
  for (int i = 3; i < kPlaces; ++i) table.insert(table.end(), {"Altri", " 1 ", " 1 "});
  const std::string fixture = lines_text(table);
  const LetfermoRun second = play(game, &fixture);
  EXPECT_EQ(second.status(), 0);

  std::vector<std::string> expected = table;
  // Six lines are two places of three, so the new entry comes third, right below Pari. Cutting
  // back to 30 lines drops the last Altri.
  expected.insert(expected.begin() + 6, {"Nuovo", print_form(score), " 9 "});
  expected.resize(30);
  EXPECT_EQ(second.disk().read("LETFERMO.RES"), lines_text(expected));
  const console::Snapshot& s = second.snap("table");
  expect_shown(s, {
      {10, 18, "Pari"},
      {11, 18, "Nuovo"},
      {12, 18, "Bassa"},
      {18, 18, "Altri"}});
}

// The time one step takes on the machine's clock, with one letter on the
// board typed ahead when `block` is set.
double timed_step(int speed, bool sound, bool block) {
  // Stays at -1 if the measurement is never reached, which matches none of the expected times.
  double took = -1;
  LetfermoRun().run_page("", [&](console::Machine& m) {
    Game g{m, kColourScheme, {}, {}, {}};
    g.state.speed = speed;
    g.state.sound_on = sound;
    // Sets tempo, note length and octave without playing a note, so that the notes of a block last
    // a known time.
    m.speaker().play("T150L50O4");
    // Two letters are left among 38 blocked columns. Typing q blocks one, and the other keeps the
    // board from being cleared, so the step can end with go_on. Both start on the bottom row, far
    // from an invasion.
    for (int i = 0; i < kColumns; ++i) g.board.columns[i] = BoardColumn{kBlocked, kBottomRow};
    g.board.columns[0].letter = 'Q';
    g.board.columns[1].letter = 'R';
    g.state.blocked_count = kColumns - 2;
    if (block) m.keyboard().push(console::Key{'q', 0});
    const double start = m.clock().elapsed();
    EXPECT_EQ(game_step(g), StepEnd::go_on);
    took = m.clock().elapsed() - start;
    return 0;
  });
  return took;
}

TEST(LetfermoGame, TheNotesOfABlockDoNotShortenThePause) {
  // At 150 quarter notes a minute a whole note lasts 1.6 s and a fiftieth of it 0.032 s, so the
  // three notes take 0.096 s.
  const double notes = 3 * 0.032;  // CDE at tempo 150, length 1/50
  struct Case {
    int speed;
    bool sound;
    bool block;
    double seconds;
  };
  // With sound on, the notes of a block take the place of 0.050 s of the step: at speed 0 that
  // gives 0.096 + 0.180 = 0.276 s, and at speed 9 nothing but the notes is left. With sound off, a
  // block at speed 0 leaves the step at 0.230 s.
  for (const Case& c : {Case{0, false, false, 0.230}, Case{0, false, true, 0.230}, Case{0, true, true, notes + 0.180},
                        Case{5, true, true, notes + 0.080}, Case{9, true, true, notes}, Case{9, false, true, 0.050}}) {
    EXPECT_NEAR(timed_step(c.speed, c.sound, c.block), c.seconds, 0.0015)
        << "speed " << c.speed << " sound " << c.sound << " block " << c.block;
  }
}

TEST(LetfermoGame, ScoreBeyondTheMask) {
  LetfermoRun().run_page("", [](console::Machine& m) {
    Game g{m, kColourScheme, {}, {}, {}};
    // 9996 + 2 = 9998 still fits the four places. The next 2 points make 10000, one digit too
    // many, so the number is printed whole behind a % and reaches from column 17 to 22.
    g.state.score = 9996;
    award_points(g, 22);
    EXPECT_EQ(m.screen().char_at(24, 17), '9');
    award_points(g, 22);
    std::string shown;
    for (int col = 17; col <= 22; ++col) shown += static_cast<char>(m.screen().char_at(24, col));
    EXPECT_EQ(shown, "%10000");
    EXPECT_EQ(g.state.score, 10000);
    return 0;
  });
}

}  // namespace
}  // namespace letfermo
