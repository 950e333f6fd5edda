// The page flow, the choice fields, the category menu and the colour roles.
#include <gtest/gtest.h>

#include <set>

#include "harness.h"
#include "intro_pages.h"

namespace prevo::testing {
namespace {

// Checks an area of big lettering without fixing its shapes. `inked` becomes true when something
// other than a blank is met and is never set back, so a caller must clear it before a new area;
// otherwise an empty area would pass.
bool only_blocks(const console::Snapshot& s, int row, int from, int to, bool& inked) {
  static const std::set<std::string> allowed = {"█", "▀", "▄", " "};
  for (int col = from; col <= to; ++col) {
    const std::string c = s.char_at(row, col);
    if (!allowed.count(c)) return false;
    if (c != " ") inked = true;
  }
  return true;
}

// An x is refused, c is accepted, and the 2 then leaves from the title page. The snapshots show
// the page before and after the refusal.
TEST(Dialogue, ColourQuestionRefusesOtherKeys) {
  const PrevoRun p = run_prevo(snap("question") + field("x") + snap("refused") + field("c") + field("2"));
  const console::Snapshot& q = p.snap("question");
  EXPECT_EQ(q.text_at(5, 18, 40), repeat("█", 40));
  // The bar of 40 starts at column 18 and ends at 57, so 58 must be blank.
  EXPECT_EQ(q.char_at(5, 58), " ");
  expect_shown(q, {
      {7, 18, "▌          CON O SENZA COLORE ?        ▐"},
      {12, 18, "▌    <M>onocromatico                   ▐"},
      {14, 18, "▌             scelta   ══>  _"}});
  EXPECT_EQ(q.text_at(17, 18, 40), repeat("▀", 40));
  // The cursor waits on the underscore, and it is visible because this field asks for a block
  // cursor.
  EXPECT_EQ(q.cursor_row, 14);
  EXPECT_EQ(q.cursor_col, 46);
  EXPECT_TRUE(q.cursor_visible);

  const console::Snapshot& r = p.snap("refused");
  // This message has a place of its own, row 18 under the box; the later pages show theirs on row
  // 23.
  expect_shown(r, {{18, 15, " *** ATTENZIONE - scelta 'C' o 'M' *** "}});
  EXPECT_EQ(r.char_at(14, 46), "_");
  EXPECT_EQ(p.status(), 0);
}

// Checks the page piece by piece, together with the colours. The background is read from bits 4 to
// 6 of the attribute, so 9 appears as 9 & 7 = 1.
TEST(Dialogue, TitlePageInColour) {
  const PrevoRun p = run_prevo(colour_mode() + snap("title") + field("2"));
  const console::Snapshot& t = p.snap("title");
  // Background 9 everywhere: the title role clears the screen.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ((t.attr_at(row, col) >> 4) & 7, 1) << row << "," << col;

  bool inked = false;
  for (int row = 3; row <= 7; ++row) EXPECT_TRUE(only_blocks(t, row, 4, 79, inked)) << row;
  EXPECT_TRUE(inked);
  // The top lettering is printed while the title role is in force; the lower lettering, checked
  // further down, comes after the switch to normal.
  EXPECT_EQ(t.attr_at(3, 8), kTitleAttr);
  inked = false;
  // The areas are those of `draw_title_page`: the middle part starts at row 11, column 67, and the
  // bottom part at row 16, column 58.
  for (int row = 11; row <= 14; ++row) EXPECT_TRUE(only_blocks(t, row, 67, 76, inked)) << row;
  EXPECT_TRUE(inked);
  inked = false;
  for (int row = 16; row <= 19; ++row) EXPECT_TRUE(only_blocks(t, row, 58, 76, inked)) << row;
  EXPECT_TRUE(inked);
  EXPECT_EQ(t.attr_at(16, 58), kNormalAttr);

  expect_shown(t, {
      {11, 2, "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄ "},
      {12, 2, "▌Tutti i calcoli per chi va"},
      {13, 2, "▌in   pensione   quest'anno"},
      {18, 2, "▌         Per saperne di piu'   1"},
      {19, 2, "▌         Per uscire            2"},
      {20, 2, "▌             scelta  ══>  _"}});
  EXPECT_EQ(t.char_at(15, 2), "▌");
  EXPECT_EQ(t.char_at(21, 2), "▌");
  EXPECT_EQ(t.char_at(21, 76), "█");
  EXPECT_EQ(t.char_at(22, 2), "▀");
  // Forty half blocks from column 2 end at 41.
  EXPECT_EQ(t.char_at(22, 41), "▀");
  EXPECT_EQ(t.text_at(22, 44, 22), std::string(kAuthorCredit));
  // The length matters for the layout: 22 characters from column 44 end at 65, and the next half
  // blocks start at 66.
  EXPECT_EQ(console::text_length(kAuthorCredit), 22u);
  EXPECT_EQ(t.char_at(22, 66), "▀");
  EXPECT_EQ(t.char_at(22, 76), "▀");
  EXPECT_EQ(t.attr_at(12, 5), kNormalAttr);
  EXPECT_EQ(t.cursor_row, 20);
  EXPECT_EQ(t.cursor_col, 29);
  EXPECT_TRUE(t.cursor_visible);
}

// Left takes back a typed character before Enter, which is no refusal and so brings no message. A
// wrong digit does bring one and puts the underscore back.
TEST(Dialogue, TitleFieldRefusalsAndTheLeftArrow) {
  const PrevoRun p = run_prevo(colour_mode() + "keys 1\n" + key("Left") + snap("taken_back") + field("3") + snap("wrong") +
                        "keys 12\n" + key("Enter") + snap("chose_one") + key("Enter"));
  const console::Snapshot& back = p.snap("taken_back");
  EXPECT_EQ(back.char_at(20, 29), "_");
  // Row 23 is where the refusal would stand.
  EXPECT_EQ(back.text_at(23, 1, 80), std::string(80, ' '));
  EXPECT_EQ(back.cursor_col, 29);

  const console::Snapshot& wrong = p.snap("wrong");
  expect_shown(wrong, {{23, 15, " ***   ATTENZIONE -  scelta errata  *** "}});
  EXPECT_EQ(wrong.char_at(20, 29), "_");

  // The 2 typed while the 1 waited for Enter was ignored.
  expect_shown(p.snap("chose_one"), {{3, 23, "Cosi' il calcolo della tua pensione"}});
}

// Needs two runs because the message stays the same: in a single run the second refusal could not
// be told from the first. The yes/no question treats an arrow differently, as `YesNoQuestion`
// shows.
TEST(Dialogue, TitleRefusesEnterAloneAndExtendedKeys) {
  const PrevoRun enter = run_prevo(colour_mode() + key("Enter") + snap("s") + field("2"));
  expect_shown(enter.snap("s"), {{23, 15, " ***   ATTENZIONE -  scelta errata  *** "}});
  const PrevoRun arrow = run_prevo(colour_mode() + key("Down") + snap("s") + field("2"));
  expect_shown(arrow.snap("s"), {{23, 15, " ***   ATTENZIONE -  scelta errata  *** "}});
  EXPECT_EQ(arrow.snap("s").char_at(20, 29), "_");
}

TEST(Dialogue, LowExtendedCodesStandForTheirCharacter) {
  // Scan code 15 is taken as character 15 and echoed; it is still a wrong choice.
  const PrevoRun p = run_prevo(colour_mode() + key("ext 15") + snap("echo") + key("Enter") + snap("wrong") + field("2"));
  // Character 15 of code page 437 is the sun sign. It appears as typed text, and the refusal comes
  // only with Enter.
  EXPECT_EQ(p.snap("echo").char_at(20, 29), "☼");
  EXPECT_EQ(p.snap("echo").text_at(23, 1, 80), std::string(80, ' '));
  expect_shown(p.snap("wrong"), {{23, 15, " ***   ATTENZIONE -  scelta errata  *** "}});
}

// Follows one whole round from the title back to the title and looks for one telling line on every
// page. Enter on the untouched menu takes the first entry, which leads through the notice.
TEST(Dialogue, WholeFlowThroughTheNoticeAndBackToTheTitle) {
  const PrevoRun p = run_prevo(colour_mode() + snap("title") + field("1") + snap("category") + key("Enter") +
                        snap("notice") + field("1") + snap("explanation") + key("Enter") + snap("years") +
                        years("89", "35") + snap("salaries") + salary_lines({{"89", "12", "24000"}}) +
                        snap("result") + key("Enter") + details_to_end());
  EXPECT_EQ(p.status(), 0);
  expect_shown(p.snap("title"), {{19, 3, "         Per uscire            2"}});
  expect_shown(p.snap("category"), {{3, 23, "Cosi' il calcolo della tua pensione"}});
  expect_shown(p.snap("notice"), {{3, 26, "S O L O   I N D I C A T I V O "}});
  expect_shown(p.snap("explanation"), {{3, 26, "Il conto torna per tutti"}});
  expect_shown(p.snap("years"), {{3, 26, "E' solo questione di anni"}});
  expect_shown(p.snap("salaries"), {{7, 20, "anno             mesi              retribuzione"}});
  expect_shown(p.snap("result"), {{10, 10, "La tua pensione e' di"}});
  // The 12 months typed for 1989 become 51.96 weeks and are shown as 52.
  expect_shown(p.snap("detail1"), {{7, 5, " 1989     52"}});
  // 24000 over 12 months is about 461.5 a week. That is below 805, so the page has its heading for
  // a single band.
  expect_shown(p.snap("detail2"), {{2, 27, "I numeri segreti dell'Inps"}});
  expect_shown(p.snap("closing"), {{2, 20, "Quattro chiacchiere prima di chiudere"}});
  expect_shown(p.snap("title_again"), {{20, 2, "▌             scelta  ══>  _"}});
  EXPECT_TRUE(p.snap("title_again").cursor_visible);
}

// The snapshot "final" is not asked for in the script; it holds the screen after `run` has cleared
// it and returned.
TEST(Dialogue, TwoEndsTheProgramWithAClearScreen) {
  const PrevoRun p = run_prevo(colour_mode() + field("2"));
  EXPECT_EQ(p.status(), 0);
  const console::Snapshot& f = p.snap("final");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(f.text_at(row, 1, 80), std::string(80, ' ')) << row;
}

// Up on the first entry and a fifth Down among five entries must both leave the bar where it is.
// The entries stand on rows 7 to 11, so the row with the highlight tells which one is chosen.
TEST(Dialogue, CategoryMenuMovesWithinItsFiveEntries) {
  const PrevoRun p = run_prevo(colour_mode() + field("1") + snap("menu") + key("Up") + snap("up") + key("Down") +
                        snap("down") + key("Down") + key("Down") + key("Down") + key("Down") + snap("last") +
                        key("Enter") + snap("notice") + field("2") + field("2"));
  const console::Snapshot& menu = p.snap("menu");
  expect_shown(menu, {{3, 23, "Cosi' il calcolo della tua pensione"}});
  // The separator spans columns 4 to 74, the inside of a frame whose sides are on 3 and 75.
  EXPECT_EQ(menu.text_at(4, 4, 71), repeat("─", 71));
  EXPECT_EQ(menu.char_at(5, 30), "╔");
  EXPECT_EQ(menu.char_at(13, 63), "╝");
  expect_shown(menu, {{7, 35, "Sei libero professionista"}});
  EXPECT_EQ(menu.attr_at(7, 35), kHighlightAttr);
  // "Sei libero professionista" has 25 characters, so the highlight from column 35 must still hold
  // on 59.
  EXPECT_EQ(menu.attr_at(7, 59), kHighlightAttr);
  expect_shown(menu, {{10, 35, "Sei dipendente privato"}});
  EXPECT_EQ(menu.attr_at(8, 35), kNormalAttr);
  // The box with the explanation of an entry is missing at first and appears only once the bar has
  // moved; an Up that moves nothing does not bring it either.
  EXPECT_EQ(menu.char_at(16, 5), " ");
  EXPECT_FALSE(menu.cursor_visible);

  const console::Snapshot& up = p.snap("up");
  EXPECT_EQ(up.attr_at(7, 35), kHighlightAttr);
  EXPECT_EQ(up.char_at(16, 5), " ");

  const console::Snapshot& down = p.snap("down");
  EXPECT_EQ(down.attr_at(7, 35), kNormalAttr);
  EXPECT_EQ(down.attr_at(8, 35), kHighlightAttr);
  EXPECT_EQ(down.char_at(16, 5), "╔");
  EXPECT_EQ(down.char_at(19, 50), "╝");
  expect_shown(down, {{17, 7, " commerciante, artigiano, coltivatore     "}});

  const console::Snapshot& last = p.snap("last");
  EXPECT_EQ(last.attr_at(11, 35), kHighlightAttr);
  EXPECT_EQ(last.attr_at(10, 35), kNormalAttr);
  // The text is padded to 42 characters (19 + 23), so nothing of a longer text from another entry
  // is left behind it.
  EXPECT_EQ(last.text_at(17, 7, 42), "Stato, Enti locali " + std::string(23, ' '));

  expect_shown(p.snap("notice"), {{3, 26, "S O L O   I N D I C A T I V O"}});
}

// Two Downs choose the third entry and three the fourth. Only the fourth goes straight to the
// explanation page, the third has to pass the notice.
TEST(Dialogue, EntriesThreeAndFourShareATextButNotTheirWay) {
  const PrevoRun third = run_prevo(colour_mode() + field("1") + key("Down") + key("Down") + snap("third") + key("Enter") +
                            snap("next") + field("2") + field("2"));
  expect_shown(third.snap("third"), {{17, 7, " con fondo sostitutivo "}});
  expect_shown(third.snap("next"), {{3, 26, "S O L O   I N D I C A T I V O"}});

  const PrevoRun fourth = run_prevo(colour_mode() + field("1") + key("Down") + key("Down") + key("Down") + snap("fourth") +
                             key("Enter") + snap("next"));
  expect_shown(fourth.snap("fourth"), {{17, 7, " iscritto all'Inps "}});
  expect_shown(fourth.snap("next"), {{3, 26, "Il conto torna per tutti"}});
}

// Covers the three outcomes of the notice: a refusal for 3, the title for 2, and the explanation
// for 1 on the second visit.
TEST(Dialogue, NoticePageChoices) {
  const PrevoRun p = run_prevo(colour_mode() + field("1") + key("Enter") + snap("notice") + field("3") + snap("wrong") +
                        field("2") + snap("title") + field("1") + key("Enter") + field("1") + snap("explanation"));
  const console::Snapshot& n = p.snap("notice");
  expect_shown(n, {
      {8, 8, "                 Per la tua  categoria vigono                  "},
      {14, 25, "indicazione    per    tutti."},
      {18, 25, "Per andare avanti         1"},
      {21, 30, "scelta   ══>  _"}});
  // Row 21, column 44 is the place of the underscore. The cursor is hidden because this field,
  // unlike the one on the title page, does not ask for a block cursor.
  EXPECT_EQ(n.cursor_row, 21);
  EXPECT_EQ(n.cursor_col, 44);
  EXPECT_FALSE(n.cursor_visible);

  expect_shown(p.snap("wrong"), {{23, 15, "***   ATTENZIONE -    rispondere 1 / 2       ***"}});
  EXPECT_EQ(p.snap("wrong").char_at(21, 44), "_");
  expect_shown(p.snap("title"), {{12, 3, "Tutti i calcoli per chi va"}});
  expect_shown(p.snap("explanation"), {{3, 26, "Il conto torna per tutti"}});
}

// Three Downs choose the Inps entry, so the notice is skipped.
TEST(Dialogue, ExplanationPageHighlightsTheTwoPensions) {
  const PrevoRun p = run_prevo(colour_mode() + field("1") + key("Down") + key("Down") + key("Down") + key("Enter") +
                        snap("explanation"));
  const console::Snapshot& e = p.snap("explanation");
  EXPECT_EQ(e.char_at(1, 3), "╔");
  EXPECT_EQ(e.char_at(1, 75), "╗");
  EXPECT_EQ(e.char_at(21, 75), "║");
  EXPECT_EQ(e.char_at(22, 3), "╚");
  expect_shown(e, {{13, 27, "Vecchiaia"}, {13, 52, "Anzianita'"}});
  // The loops cover the words exactly: 9 letters from column 27 and 10 characters from column 52.
  // Column 36 and the table on row 15 then show that the highlight was switched off again.
  for (int col = 27; col <= 35; ++col) EXPECT_EQ(e.attr_at(13, col), kHighlightAttr);
  for (int col = 52; col <= 61; ++col) EXPECT_EQ(e.attr_at(13, col), kHighlightAttr);
  EXPECT_EQ(e.attr_at(13, 36), kNormalAttr);
  EXPECT_EQ(e.attr_at(15, 5), kNormalAttr);
  expect_shown(e, {
      {18, 5, "                   55 per la donna         quella della vecchiaia"},
      {23, 5, "             ***** premere INVIO per continuare  *****            "}});
}

TEST(Dialogue, YesNoQuestion) {
  // The last Enter is the one that reveals the amount; the question is on the screen only after
  // it.
  const std::string to_question = colour_mode() + to_years_page() + years("89", "35") +
                                  salary_lines({{"89", "12", "24000"}}) + key("Enter");
  // The message is 56 characters long with its trailing blanks, the length read from row 23 below.
  // In `text`, which counts from 0, that row has index 22.
  const std::string message = "***     ATTENZIONE -   rispondere  s / n       ***      ";
  const PrevoRun p = run_prevo(to_question + snap("question") + key("Down") + snap("arrow") + key("Enter") + snap("enter") + field("y") +
                        snap("refused") + field("S") + snap("details"));
  // An arrow as first key is ignored without a message.
  EXPECT_EQ(p.snap("arrow").text[22], p.snap("question").text[22]);
  EXPECT_EQ(p.snap("arrow").char_at(20, 56), "_");
  // Enter without an answer is refused, unlike the arrow before it.
  EXPECT_EQ(p.snap("enter").text_at(23, 15, 56), message);
  EXPECT_EQ(p.snap("refused").text_at(23, 15, 56), message);
  // After a refusal the underscore is back, and a capital S is then taken as yes.
  EXPECT_EQ(p.snap("refused").char_at(20, 56), "_");
  expect_shown(p.snap("details"), {{2, 28, "Quanto valgono oggi"}});
}

// Types x, 1 and Esc on the closing page and compares all 25 rows with the earlier snapshot, so an
// echo or a message anywhere would be noticed.
TEST(Dialogue, OnlyEnterLeavesTheClosingPage) {
  const PrevoRun p = run_prevo(colour_mode() + to_years_page() + years("89", "35") + salary_lines({{"89", "12", "24000"}}) +
                        key("Enter") + field("n") + snap("closing") + "keys x1\n" + key("Esc") + snap("still") +
                        key("Enter") + snap("title"));
  const console::Snapshot& c = p.snap("closing");
  expect_shown(c, {
      {5, 7, " Note tecniche     Per esigenze  di  memoria, gli  importi  sono "},
      {21, 7, "tico. Per  approfondire, si vedano le leggi 297/1982 e 160/1988.  "},
      {23, 7, "    **    Premere INVIO per tornare al menu iniziale     **       "}});
  // The place where `show_closing_page` parks the cursor before it waits.
  EXPECT_EQ(c.cursor_row, 23);
  EXPECT_EQ(c.cursor_col, 3);
  const console::Snapshot& still = p.snap("still");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(still.text[row - 1], c.text[row - 1]) << row;
  expect_shown(p.snap("title"), {{12, 3, "Tutti i calcoli per chi va"}});
}

// Prepares the screen before the program starts. The clear is needed to give the cells attribute
// 0, which `ask_colour_scheme` then reads.
void start_black_on_black(console::Machine& m) {
  m.screen().color(0, 0);
  m.screen().clear();
}

TEST(Dialogue, MonochromeTakesItsColoursFromTheScreen) {
  const PrevoRun p = run_prevo(monochrome_mode() + snap("title") + field("1") + snap("menu") + key("Down") +
                        key("Down") + key("Down") + key("Enter") + snap("explanation"));
  // The title page sets no colour in monochrome, so its first cell still has the attribute the
  // program found at the start.
  const int found = p.snap("title").attr_at(1, 1);
  EXPECT_EQ(p.snap("title").attr_at(3, 8), found);  // no colour set on the title page
  // Repeats the rule of the scheme: 0 would be invisible and is replaced by 7. Highlight is the
  // inverse, with the foreground as background, so 7 gives 7 << 4 = 0x70.
  const int f = found == 0 ? 7 : found;
  const console::Snapshot& menu = p.snap("menu");
  EXPECT_EQ(menu.attr_at(7, 35), (f & 7) << 4);
  EXPECT_EQ(menu.attr_at(8, 35), f);
  EXPECT_EQ(p.snap("explanation").attr_at(13, 27), (f & 7) << 4);
  EXPECT_EQ(p.snap("explanation").attr_at(15, 5), f);
}

// Foreground 7 on background 1 makes the attribute 1 * 16 + 7 = 0x17, or 23.
void start_grey_on_blue(console::Machine& m) {
  m.screen().color(7, 1);
  m.screen().clear();
}

TEST(Dialogue, MonochromeTitlePageKeepsTheColoursFound) {
  const PrevoRun p = run_prevo(monochrome_mode() + snap("title") + field("1") + snap("menu"), start_grey_on_blue);
  const console::Snapshot& t = p.snap("title");
  ASSERT_EQ(t.attr_at(1, 1), 0x17);
  // One cell from several separately printed parts of the page, so a stray colour change between
  // them shows up.
  for (const auto& [row, col] : {std::pair{3, 8}, {12, 3}, {16, 60}, {20, 16}, {22, 2}, {22, 45}})
    EXPECT_EQ(t.attr_at(row, col), 0x17) << row << "," << col;
  // From the category page on: F = 23 (grey, blinking) on B = 0.
  const console::Snapshot& menu = p.snap("menu");
  // The whole attribute 23 serves as foreground number: 23 = 16 + 7, where 16 sets the blink bit
  // 0x80 and 7 is grey, on background 0.
  EXPECT_EQ(menu.attr_at(8, 35), 0x87);
  // The highlight keeps only the low three bits: 23 & 7 = 7, and 7 << 4 = 0x70.
  EXPECT_EQ(menu.attr_at(7, 35), 0x70);
}

// The attribute found is 0, so normal becomes 0x07 and highlight 0x70, and the menu can be read.
TEST(Dialogue, MonochromeOverABlackScreenFallsBackToGrey) {
  const PrevoRun p = run_prevo(monochrome_mode() + field("1") + snap("menu"), start_black_on_black);
  const console::Snapshot& menu = p.snap("menu");
  EXPECT_EQ(menu.attr_at(7, 35), 0x70);
  EXPECT_EQ(menu.attr_at(8, 35), 0x07);
}

}  // namespace
}  // namespace prevo::testing
