/*
 * Checks the help both as data and as shown on the screen. page_lines rebuilds the lines of a page
 * from the same items that show_help types, so the screen tests compare the display with the list
 * itself, while TextItems pins the line counts and a few lines literally. The screen tests run the
 * program with scripted keys and look at named snapshots, and typed_characters gives the time the
 * typing must take.
 */
#include <gtest/gtest.h>

#include "console/cp437.h"
#include "help.h"
#include "quiz_fixture.h"

namespace elemquiz {
namespace {

using namespace elemquiz_test;

// The screen lines of one help page, the items joined up to each "-1".
std::vector<std::string> page_lines(int page) {
  std::vector<std::string> lines(1);
  int current = 1;
  for (std::string_view item : help_text()) {
    if (item == "-1" || item == "-2" || item == "-3") {
      // A page or text marker closes page current. If that is the page asked for, the loop ends
      // and its lines are kept; if not, they are dropped and collecting starts afresh. For page 2,
      // "-2" compares 1 with 2, raises current to 2 and clears the lines; "-3" then compares 2
      // with 2 and stops.
      if (item != "-1" && current++ == page) break;
      if (item != "-1") lines.assign(1, "");
      else lines.emplace_back();
      continue;
    }
    lines.back() += item;
  }
  return lines;
}

// Counts characters rather than bytes and leaves out the markers, because type_text pauses once
// per character and markers cost no pause.
std::size_t typed_characters() {
  std::size_t n = 0;
  for (std::string_view item : help_text())
    if (item != "-1" && item != "-2" && item != "-3") n += console::text_length(item);
  return n;
}

TEST(Help, TextItems) {
  const auto items = help_text();
  EXPECT_EQ(items.back(), "-3");
  const auto first = page_lines(1);
  const auto second = page_lines(2);
  ASSERT_EQ(first.size(), 20u);
  ASSERT_EQ(second.size(), 15u);
  EXPECT_EQ(first[0], "Il test di verifica e' basato su cinque livelli, ognuno dei quali costituito da");
  EXPECT_EQ(first[19], "molto diffuso.");
  EXPECT_EQ(second[3], "Infatti e' possibile,ad inizio programma, chiamare il segnalibro per continuare");
  EXPECT_EQ(second[14], std::string(80, ' '));
  for (const auto& line : first) EXPECT_LE(line.size(), 79u) << line;
  // Leaves out the last line, whose 80 blanks were checked above.
  for (std::size_t i = 0; i + 1 < second.size(); ++i) EXPECT_LE(second[i].size(), 79u) << second[i];
}

TEST(Help, TwoPagesTypedThenTheTitle) {
  ElemquizRun run;
  install_levels(run.disk());
  install_picture(run.disk());
  run.run("keys h\nsnap page1\nkeys x\nsnap page2\nkeys y\nsnap back\n");
  const auto& p1 = run.snap("page1");
  EXPECT_EQ(p1.mode, "text80");
  expect_shown(p1, {{1, 37, " H E L P ", 0x70}, {25, 1, "premere un tasto", 0x04}});
  const auto first = page_lines(1);
  for (std::size_t i = 0; i < first.size(); ++i)
    expect_shown(p1, {{static_cast<int>(i) + 3, 1, first[i] + std::string(80 - first[i].size(), ' '), -1}});
  EXPECT_EQ(p1.attr_at(3, 1), 0x04);
  EXPECT_EQ(p1.text_at(23, 1, 80), std::string(80, ' '));
  EXPECT_EQ(p1.text_at(24, 1, 80), std::string(80, ' '));

  const auto& p2 = run.snap("page2");
  expect_shown(p2, {{1, 37, " H E L P ", 0x70}, {25, 1, "premere un tasto", 0x04}});
  const auto second = page_lines(2);
  for (std::size_t i = 0; i < second.size(); ++i)
    expect_shown(p2, {{static_cast<int>(i) + 3, 1, second[i] + std::string(80 - second[i].size(), ' '), -1}});
  // Page 2 ends in row 17, while row 22 held the last line of page 1, so blanks here show that the
  // second heading cleared the screen.
  EXPECT_EQ(p2.text_at(22, 1, 80), std::string(80, ' ')) << "page 1 is gone";

  expect_picture(run.snap("back"));
  // About 80 characters a second.
  EXPECT_NEAR(run.snap("back").time, static_cast<double>(typed_characters()) * kTypingPause, 1.0);
  EXPECT_FALSE(run.disk().has("indice.liv"));
}

// Keys typed during the typing wait in the buffer; the first ends the page's
// wait at once.
TEST(Help, KeysTypedAheadWaitForTheEndOfThePage) {
  ElemquizRun run;
  install_levels(run.disk());
  install_picture(run.disk());
  // The first line has 79 characters and takes 79/80 s. Half a second later it must be complete
  // with the page still being typed, so row 25 shows no prompt yet.
  const double page1 = static_cast<double>(console::text_length(std::string(page_lines(1)[0]))) * kTypingPause;
  run.run("snap typing @" + std::to_string(page1 + 0.5) + "\ntypeahead hxy\nsnap back\nkeys h\nsnap again\n");
  const auto& typing = run.snap("typing");
  EXPECT_EQ(typing.text_at(3, 1, 79), page_lines(1)[0]);
  EXPECT_EQ(typing.text_at(25, 1, 16), std::string(16, ' '));
  expect_picture(run.snap("back"));
  // Keys typed ahead shorten the waits but not the typing; the 1e-6 allows for rounding in the
  // summed pauses.
  EXPECT_GE(run.snap("back").time + 1e-6, static_cast<double>(typed_characters()) * kTypingPause);
  // The help can be shown again.
  expect_shown(run.snap("again"), {{25, 1, "premere un tasto", 0x04}});
}

}  // namespace
}  // namespace elemquiz
