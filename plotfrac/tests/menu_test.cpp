/*
 * Drives the title menu with key scripts and compares the text and attributes of the snapshots.
 * The four entries stand on rows 4, 6, 8 and 10, and the program starts with the last one
 * highlighted, which many of the expectations build on. Each test starts a fresh run, so no
 * selection carries over from one to the next.
 */
#include <gtest/gtest.h>

#include "script_fixture.h"

namespace plotfrac::testing {
namespace {

// The attribute is background times 16 plus foreground: 7 * 16 + 0 = 0x70.
constexpr int kHighlight = 0x70;  // 0 on 7
constexpr int kPlain = 0x0F;      // 15 on 0

TEST(MenuTest, TitlePageWithLastEntryHighlighted) {
  PlotfracRun r;
  // The script ends while the menu is still waiting for a key, and run gives 3; a program that
  // ends by itself gives 0, as in the next test.
  EXPECT_EQ(r.run("snap start\n"), 3);
  expect_shown(r.snap("start"), {
      {1, 10, "┌─────────────────────────────────────────────┐"},
      {2, 10, "│      - -  L'INSIEME DI MANDELBROT  - -      │"},
      {2, 57, "█    di "},
      {3, 61, "Per Brascano Velcora"},
      {3, 10, "╞═════════════════════════════════════════════╡█"},
      {8, 10, "│   Continuazione di una figura già iniziata  │█"},
      {9, 10, "│                                             │█"},
      {5, 73, "↑"},
      {6, 65, "    Selezione"},
      {7, 73, "↓"},
      {10, 65, "<┘  Conferma"},
      {12, 10, "└─────────────────────────────────────────────┘█"}});
  // The block character takes several bytes in UTF-8, so the string is built by appending and not
  // with a repeat count of one char.
  std::string shadow;
  for (int i = 0; i < 47; ++i) shadow += "▀";
  EXPECT_EQ(r.snap("start").text_at(13, 11, 47), shadow);
  // Entry 4 highlighted, the others plain, no description box yet.
  EXPECT_EQ(r.snap("start").text_at(10, 12, 43), "               F  I  N  E                  ");
  // Columns 12 to 54 are the 43 cells whose text was just compared; the bar must cover all of
  // them, blanks included.
  for (int col = 12; col <= 54; ++col) EXPECT_EQ(r.snap("start").attr_at(10, col), kHighlight) << col;
  EXPECT_EQ(r.snap("start").attr_at(4, 12), kPlain);
  EXPECT_EQ(r.snap("start").text_at(15, 1, 80), std::string(80, ' '));
  EXPECT_EQ(r.snap("start").text_at(16, 1, 80), std::string(80, ' '));
}

TEST(MenuTest, EnterAtOnceEndsTheProgram) {
  PlotfracRun r;
  EXPECT_EQ(r.run("key Enter\n"), 0);
  // The script takes no snapshot called final; the run supplies it when the program ends.
  EXPECT_EQ(r.snap("final").mode, "text80");
  EXPECT_EQ(r.snap("final").text_at(2, 10, 20), std::string(20, ' '));
}

TEST(MenuTest, ArrowsWrapAndMoveTheHighlight) {
  PlotfracRun r;
  // From row 10, Down wraps to row 4, Up wraps back to row 10, and a second Up goes to row 8.
  r.run("key Down\nsnap first\nkey Up\nsnap last\nkey Up\nsnap third\n");
  struct Case {
    const char* snap;
    int selected;
  } cases[] = {{"first", 4}, {"last", 10}, {"third", 8}};
  // Looks at all four entries each time, so a highlight left behind on the old row fails as well.
  for (const auto& c : cases)
    for (int row = 4; row <= 10; row += 2)
      EXPECT_EQ(r.snap(c.snap).attr_at(row, 20), row == c.selected ? kHighlight : kPlain) << c.snap << " " << row;
}

TEST(MenuTest, DescriptionBoxFollowsTheSelection) {
  PlotfracRun r;
  r.run("key Down\nsnap entry1\nkey Up\nsnap entry4\n");
  expect_shown(r.snap("entry1"), {
      {15, 10, "┌─────────────────────────────────────────────┐"},
      {16, 10, "│  Permette di selezionare una porzione       │"},
      {20, 10, "│  quelle più interessanti.                   │"},
      {21, 10, "└─────────────────────────────────────────────┘"}});
  EXPECT_EQ(r.snap("entry1").attr_at(16, 12), 0x07);
  // Back on the last entry the frame stays and only its inside is blank, unlike the start page,
  // where no box has been drawn.
  for (int row = 16; row <= 20; ++row)
    EXPECT_EQ(r.snap("entry4").text_at(row, 10, 47), "│                                             │") << row;
}

TEST(MenuTest, OtherKeysDoNothing) {
  PlotfracRun r;
  r.run("snap before\nkeys aZ9 \nkey Esc\nkey F1\nkey Left\nkey Tab\nsnap after\n");
  // Equal text alone would miss a moved highlight, which changes only attributes.
  EXPECT_EQ(r.snap("before").text, r.snap("after").text);
  EXPECT_EQ(r.snap("before").attr, r.snap("after").attr);
}

TEST(MenuTest, EmptyNameAtTheLoadPromptGoesBackToTheTitle) {
  for (const std::string& entry : {kToZoomFigure, kToContinue}) {
    PlotfracRun r;
    r.run(entry + "snap prompt\nkey Enter\nsnap title\n");
    // The 62 columns are 42 of prompt and 20 of underscores for the name.
    EXPECT_EQ(r.snap("prompt").text_at(22, 10, 62), "Scrivi il nome della figura da caricare : ____________________");
    // The highlight is back on the last entry, not on the one that led to the prompt.
    EXPECT_EQ(r.snap("title").attr_at(10, 12), kHighlight);
    EXPECT_EQ(r.snap("title").text_at(22, 1, 80), std::string(80, ' '));
    EXPECT_EQ(r.snap("title").text_at(16, 1, 80), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace plotfrac::testing
