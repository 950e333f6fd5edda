/*
 * Pins the rules of the ten-place high-score table: where a score lands, how an insertion shifts
 * the rest, which names may enter, and how the table goes to text and back. The tests build a
 * table in memory, by hand or through table_of, and pass it to free functions; the reading tests
 * wrap text in a console::InputFile and give it to parse_high_scores. Writing and reading share
 * one layout, three lines a place (name, points, level), so a change to high_score_lines has to be
 * matched in the parser.
 */
#include "high_score_table.h"

#include <gtest/gtest.h>

#include "console/cp437.h"

namespace letfermo {
namespace {

// Points go in as given, unsorted, so callers list them from the highest down, at most kPlaces of
// them. Levels run from 1 to 9 and start again: place 10 has i = 9 and gets level 1.
HighScoreTable table_of(std::initializer_list<float> points) {
  HighScoreTable t;
  int i = 0;
  for (float p : points) {
    t.places[i] = HighScoreEntry{"P" + std::to_string(i + 1), p, 1 + i % 9};
    ++i;
  }
  return t;
}

std::string file_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

TEST(LetfermoHighScoreTable, PlaceForScore) {
  const HighScoreTable empty;
  // An empty place behaves like one with 0 points, and a tie goes below. So 1 point takes index 0,
  // while 0 points would fall below all ten places and gets none.
  EXPECT_EQ(place_for(empty, 1), 0);
  EXPECT_EQ(place_for(empty, 0), std::nullopt);

  const HighScoreTable t = table_of({500, 400, 300, 200, 100, 90, 80, 70, 60, 50});
  EXPECT_EQ(place_for(t, 300), 3) << "a tie goes below";
  EXPECT_EQ(place_for(t, 301), 2);
  EXPECT_EQ(place_for(t, 501), 0);
  EXPECT_EQ(place_for(t, 51), 9);
  // 50 ties with the tenth place and would have to go below it, off the table; 51 on the line
  // above still gets index 9.
  EXPECT_EQ(place_for(t, 50), std::nullopt);
  EXPECT_EQ(place_for(t, 10), std::nullopt);
}

TEST(LetfermoHighScoreTable, InsertMovesTheRestDown) {
  HighScoreTable t = table_of({500, 400, 300, 200, 100, 90, 80, 70, 60, 50});
  insert_entry(t, 3, HighScoreEntry{"Nuovo", 300, 7});
  const char* names[] = {"P1", "P2", "P3", "Nuovo", "P4", "P5", "P6", "P7", "P8", "P9"};
  for (int i = 0; i < kPlaces; ++i) EXPECT_EQ(t.places[i].name, names[i]) << i;
  EXPECT_EQ(t.places[3].points, 300);
  EXPECT_EQ(t.places[3].level, 7);
  EXPECT_EQ(t.places[4].points, 200);

  // The first insertion pushed P10 out and left P9 at index 9. Inserting at that last index moves
  // nothing: P9 drops out and P8 keeps index 8.
  insert_entry(t, 9, HighScoreEntry{"Ultimo", 55, 2});
  EXPECT_EQ(t.places[8].name, "P8");
  EXPECT_EQ(t.places[9].name, "Ultimo");
}

TEST(LetfermoHighScoreTable, NamesThatMayEnter) {
  EXPECT_TRUE(acceptable_name(""));
  EXPECT_TRUE(acceptable_name(std::string(25, 'x')));
  EXPECT_FALSE(acceptable_name(std::string(26, 'x')));
  // Each of these letters takes two bytes in UTF-8, 50 in all, so a limit counted in bytes would
  // refuse the name.
  EXPECT_TRUE(acceptable_name("àèìòùàèìòùàèìòùàèìòùàèìòù")) << "25 characters, more bytes";
  EXPECT_FALSE(acceptable_name("Rossi, Mario"));
  EXPECT_FALSE(acceptable_name(","));
  EXPECT_EQ(trim_blanks("  Anna Maria  "), "Anna Maria");
  EXPECT_EQ(trim_blanks("   "), "");
}

TEST(LetfermoHighScoreTable, FileLinesInPrintForm) {
  HighScoreTable t;
  t.places[0] = HighScoreEntry{"Marco", 230, 4};
  t.places[1] = HighScoreEntry{"", 12, 0};
  const auto lines = high_score_lines(t);
  // Empty places are written too: 10 places of 3 lines each.
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], "Marco");
  EXPECT_EQ(lines[1], " 230 ");
  EXPECT_EQ(lines[2], " 4 ");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], " 12 ");
  EXPECT_EQ(lines[5], " 0 ");
  EXPECT_EQ(lines[29], " 0 ");
}

TEST(LetfermoHighScoreTable, ReadBackTheSame) {
  HighScoreTable t = table_of({10230, 400, 300, 0, 0, 0, 0, 0, 0, 0});
  t.places[1].name = "";  // an empty name keeps the lines in step
  t.places[2].name = "Niccolò";
  // Names are UTF-8 in memory and code page 437 in the file, so the text is converted before it is
  // wrapped; ò shrinks from two bytes to one.
  console::InputFile file("LETFERMO.RES", console::cp437::from_utf8(file_text(high_score_lines(t))));
  const HighScoreTable back = parse_high_scores(file);
  for (int i = 0; i < kPlaces; ++i) {
    EXPECT_EQ(back.places[i].name, t.places[i].name) << i;
    EXPECT_EQ(back.places[i].points, t.places[i].points) << i;
    EXPECT_EQ(back.places[i].level, t.places[i].level) << i;
  }
}

TEST(LetfermoHighScoreTable, ShortFileKeepsWhatIsThere) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<HighScoreEntry> expected;  // first places; the rest empty
  };
  // A bad or missing number reads as 0 but still uses up its line. With xyz and a blank line under
  // Anna, Bruno is still read from the fourth line, and his 40 points then put him above her 0. A
  // level of 12 also reads as 0, as do points of 10000000, one above the highest value kept.
  const Case cases[] = {
      {"empty file", "", {}},
      {"one place", "Anna\r\n 50 \r\n 2 \r\n", {{"Anna", 50, 2}}},
      {"cut after points", "Anna\r\n 50 \r\n 2 \r\nBruno\r\n 40 \r\n", {{"Anna", 50, 2}, {"Bruno", 40, 0}}},
      {"no final line end", "Anna\r\n 50 \r\n 2", {{"Anna", 50, 2}}},
      {"LF only", "Anna\n 50 \n 2 \nBruno\n 40 \n 1 \n", {{"Anna", 50, 2}, {"Bruno", 40, 1}}},
      {"damaged numbers stay in step", "Anna\r\nxyz\r\n\r\nBruno\r\n 40 \r\n 1 \r\n",
       {{"Bruno", 40, 1}, {"Anna", 0, 0}}},
      {"nonsense numbers read as 0", "Anna\r\n-5\r\n 12 \r\nBruno\r\n1E99\r\n 3 \r\n",
       {{"Anna", 0, 0}, {"Bruno", 0, 3}}},
      {"out of order is put in order", "Anna\r\n 10 \r\n 1 \r\nBruno\r\n 40 \r\n 2 \r\n",
       {{"Bruno", 40, 2}, {"Anna", 10, 1}}},
      {"a name cut to the field", std::string(3000, 'N') + "\r\n 50 \r\n 2 \r\n", {{std::string(25, 'N'), 50, 2}}},
      {"points beyond seven digits are damage", "Anna\r\n 9999999 \r\n 2 \r\nBruno\r\n 10000000 \r\n 3 \r\n",
       {{"Anna", 9999999, 2}, {"Bruno", 0, 3}}},
  };
  for (const Case& c : cases) {
    console::InputFile file("LETFERMO.RES", c.text);
    const HighScoreTable t = parse_high_scores(file);
    for (int i = 0; i < kPlaces; ++i) {
      // Every place is compared, with a default entry wanted past the end of the expected list, so
      // a stray entry made from a cut file would show.
      const HighScoreEntry want = i < static_cast<int>(c.expected.size()) ? c.expected[i] : HighScoreEntry{};
      EXPECT_EQ(t.places[i].name, want.name) << c.what << " place " << i + 1;
      EXPECT_EQ(t.places[i].points, want.points) << c.what << " place " << i + 1;
      EXPECT_EQ(t.places[i].level, want.level) << c.what << " place " << i + 1;
    }
  }
}

}  // namespace
}  // namespace letfermo
