/*
 * Checks what the menu screen draws and how it reacts to keys and to time. Most tests play a key
 * script through a whole run and compare snapshots cell by cell, with text and colour attribute
 * apart. The others build a Launcher on an opened machine, call start_up so that palette and
 * adverts are loaded, change a field and then call one drawing function directly. The advert start
 * links many of them: each drawing of the menu moves it on, so the expected page depends on how
 * often the menu was shown before.
 */
#include <gtest/gtest.h>

#include <set>

#include "test_support.h"

using namespace menu_test;

namespace {

// Foreground in the low four bits, background in the next three, the top bit for foregrounds above
// 15: attr(14, 1) is 0x1E.
int attr(int foreground, int background) { return ((background & 7) << 4) | (foreground & 15) | (foreground > 15 ? 0x80 : 0); }

// The advert row as the panel centres it.
std::string advert_row(std::string_view slot) {
  const auto length = static_cast<double>(console::text_length(slot));
  // Can be 35 or 36 columns wide: 21 characters give 8 + 21 + 7 = 36, but 31 give 2 + 31 + 2 = 35.
  return menu::blanks(menu::round_even((36 - length) / 2)) + std::string(slot) +
         menu::blanks(menu::round_even((35 - length) / 2));
}

// Expects 17 slots from first_slot in rows 7 to 23, and blanks for rows past slot 33. The
// comparison covers the width of each expected row, because some are one column short of the
// panel.
void expect_advert_page(const console::Snapshot& s, int first_slot) {
  const auto& slots = menu::advert_text();
  for (int k = 0; k < 17; ++k) {
    const int i = first_slot + k;
    const std::string row = i > 33 ? menu::blanks(36) : advert_row(slots[static_cast<std::size_t>(i)]);
    EXPECT_EQ(s.text_at(7 + k, 42, static_cast<int>(console::text_length(row))), row) << "slot " << i;
  }
}

// The adapter and the colour numbers that its palette must give to the parts of the screen.
struct PaletteCase {
  bool mono;
  int background, frame, text, issue, list;
};
void PrintTo(const PaletteCase& c, std::ostream* os) { *os << (c.mono ? "monochrome" : "colour"); }

class MenuPalette : public ::testing::TestWithParam<PaletteCase> {};

// Compares the first screen of a run, before any key, so entry 0 is highlighted and the advert
// starts at slot 1.
TEST_P(MenuPalette, DrawsEveryTextAtItsPlace) {
  const PaletteCase& c = GetParam();
  RunOptions options;
  options.mono_adapter = c.mono;
  MenuRun run = run_menu("snap menu\n", options);
  EXPECT_EQ(run.status(), 3);
  const console::Snapshot& s = run.snap("menu");
  EXPECT_EQ(s.mode, "text80");
  // frame
  EXPECT_EQ(s.text_at(1, 1, 80), "╔" + repeat("═", 38) + "╤" + repeat("═", 38) + "╗ ");
  // The frame ends in column 79, so the 80th cell of the row is blank.
  EXPECT_EQ(s.text_at(24, 1, 80), "╚" + repeat("═", 38) + "╧" + repeat("═", 38) + "╝ ");
  EXPECT_EQ(s.text_at(19, 1, 40), "╟" + repeat("─", 38) + "┤");
  EXPECT_EQ(s.text_at(6, 40, 40), "├" + repeat("─", 38) + "╢");
  for (int row : {2, 5, 7, 18, 20, 23}) {
    EXPECT_EQ(s.char_at(row, 1), "║");
    EXPECT_EQ(s.char_at(row, 79), "║");
    EXPECT_EQ(s.char_at(row, 80), " ");
  }
  EXPECT_EQ(s.char_at(12, 40), "│");
  EXPECT_EQ(s.text_at(25, 1, 80), menu::blanks(80));
  EXPECT_EQ(s.attr_at(1, 1), attr(c.frame, c.background));
  // left panel
  EXPECT_EQ(s.text_at(2, 15, 10), "Numero  5 ");
  // The date is 22 wide and centred on 19: 19 - 11 = 8.
  EXPECT_EQ(s.text_at(3, 8, 22), "Novembre- Dicembre '89");
  EXPECT_EQ(s.attr_at(2, 15), attr(c.issue, c.background));
  expect_shown(s, {
      {20, 4, "usa le frecce per "},
      {21, 4, "selezionare il programma."},
      {22, 4, "RETURN per confermare."},
      {23, 4, "Premi <C>olore o <M>onocromatico."}});
  EXPECT_EQ(s.attr_at(20, 4), attr(c.text, c.background));
  const auto& table = menu::program_table();
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(s.text_at(7 + i, 10, 23), table[static_cast<std::size_t>(i)].title);
    EXPECT_EQ(s.attr_at(7 + i, 10), i == 0 ? attr(0, c.text) : attr(c.list, c.background));
  }
  // right panel
  expect_shown(s, {
      {2, 49, "Brascano Velcora TR 5"},
      {4, 51, "la prima rivista"},
      {5, 46, "con disco programmi da 3,5\""}});
  EXPECT_EQ(s.attr_at(4, 51), attr(c.text, c.background));
  expect_advert_page(s, 1);
  EXPECT_EQ(s.attr_at(7, 42), attr(c.list, c.background));
}

INSTANTIATE_TEST_SUITE_P(Palettes, MenuPalette,
                         ::testing::Values(PaletteCase{false, 1, 15, 10, 10, 14}, PaletteCase{true, 0, 7, 7, 15, 15}));

// Keys typed on a fresh menu and the entry that must be highlighted after them.
struct KeyCase {
  const char* label;
  std::string keys;
  int selected;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.label; }

class MenuKeys : public ::testing::TestWithParam<KeyCase> {};

// Looks at all seven titles, so an old highlight that was not removed fails as well as a missing
// new one.
TEST_P(MenuKeys, MoveTheHighlight) {
  const KeyCase& c = GetParam();
  MenuRun run = run_menu(c.keys + "snap after\n");
  const console::Snapshot& s = run.snap("after");
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(s.attr_at(7 + i, 10), i == c.selected ? attr(0, 10) : attr(14, 1)) << "entry " << i;
}

// Three 2s and one 8 end on entry 3 - 1 = 2. Nine Downs stop at 6, the last entry. C redraws the
// menu and goes back to entry 0. Code 80 comes as a plain character here, not as the extended
// cursor key, and must not move anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuKeys,
    ::testing::Values(KeyCase{"nothing", "", 0}, KeyCase{"down_twice", "key Down\nkey Down\n", 2},
                      KeyCase{"up_at_top", "key Up\n", 0}, KeyCase{"digit_keys", "keys 2228\n", 2},
                      KeyCase{"no_wrap_at_bottom", repeat("key Down\n", 9), 6},
                      KeyCase{"plain_q_does_nothing", "key Down\nkeys q\n", 1},
                      KeyCase{"escape_does_nothing", "key Down\nkey Esc\n", 1},
                      KeyCase{"colour_key_resets", "key Down\nkey Down\nkeys C\n", 0},
                      KeyCase{"code_80_is_not_cursor_down", "key code 80\n", 0}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// The m and the c each redraw the menu, so the adverts run from slot 1 to 18 and back to 1 without
// any waiting. The Down before them is lost, as the highlight returns to the first entry.
TEST(MenuScreen, ColourAndMonoKeysSwitchThePaletteAndTurnTheAdvert) {
  MenuRun run = run_menu("key Down\nkeys m\nsnap mono\nkeys c\nsnap colour\n");
  const console::Snapshot& mono = run.snap("mono");
  EXPECT_EQ(mono.attr_at(1, 1), attr(7, 0));
  EXPECT_EQ(mono.attr_at(7, 10), attr(0, 7));
  expect_advert_page(mono, 18);
  const console::Snapshot& colour = run.snap("colour");
  EXPECT_EQ(colour.attr_at(1, 1), attr(15, 1));
  expect_advert_page(colour, 1);
}

// After 10 + 7.5 = 17.5 seconds the first page must still stand, and one second later the second
// is due. The Down in between must not restart the count.
TEST(MenuScreen, AdvertTurnsEvery18SecondsWhateverTheKeys) {
  MenuRun run = run_menu(
      "snap first\n"
      "wait 10\nkey Down\nwait 7.5\nsnap still_first\n"
      "wait 1\nsnap second\n"
      "wait 18.5\nsnap third\n");
  EXPECT_EQ(run.status(), 3);
  expect_advert_page(run.snap("first"), 1);
  expect_advert_page(run.snap("still_first"), 1);
  expect_advert_page(run.snap("second"), 18);
  expect_advert_page(run.snap("third"), 1);
  // the second page's last row is blank, the short page leaves nothing behind
  EXPECT_EQ(run.snap("second").text_at(23, 42, 36), menu::blanks(36));
}

// A saved start of 0 is in range and kept. The pages then begin at 0 and 17; the next would be 34,
// past slot 33, so it goes to 1 and slot 0 is not shown again.
TEST(MenuScreen, SavedStartZeroBeginsWithTheEmptySlot) {
  MenuRun run;
  run.disk().write("menu.ini", " 0 \r\n 0 \r\n 0 \r\n");
  run.run("snap a\nwait 19\nsnap b\nwait 19\nsnap c\n");
  expect_advert_page(run.snap("a"), 0);
  expect_advert_page(run.snap("b"), 17);
  expect_advert_page(run.snap("c"), 1);
}

TEST(MenuScreen, VersionPopupWaitsForAnyKeyThenRedraws) {
  MenuRun run = run_menu("key Down\nkey Alt+F10\nsnap popup\nkeys x\nsnap back\n");
  const console::Snapshot& p = run.snap("popup");
  // Columns 27 to 53 are two edges and 25 columns inside.
  EXPECT_EQ(p.text_at(10, 27, 27), "┌" + repeat("─", 25) + "┐");
  EXPECT_EQ(p.text_at(11, 27, 27), "│" + menu::blanks(25) + "│");
  EXPECT_EQ(p.text_at(16, 27, 27), "└" + repeat("─", 25) + "┘");
  EXPECT_EQ(p.text_at(12, 35, 11), " TR 5  MENU");
  EXPECT_EQ(p.text_at(13, 35, 12), "Versione 1.1");
  const std::string credit = "di  " + std::string(menu::version_author());
  EXPECT_EQ(p.text_at(14, 33, static_cast<int>(credit.size())), credit);
  EXPECT_EQ(p.attr_at(12, 36), attr(12, 1));
  const console::Snapshot& b = run.snap("back");
  // The way back is a full redraw: the Down is forgotten, and the advert has moved on to slot 18.
  EXPECT_EQ(b.attr_at(7, 10), attr(0, 10));
  EXPECT_EQ(b.char_at(16, 35), " ");
  // The popup covered this part of the divider between the two panels.
  EXPECT_EQ(b.char_at(12, 40), "│");
  expect_advert_page(b, 18);
}

// The first box has no width and the second no height. The smallest box that is drawn has both
// differences at 1: its inner width is 0 and it consists of the four corners alone.
TEST(PopupBox, DegenerateBoxesDrawNothing) {
  MenuRun run = open_menu("");
  menu::Launcher l(run.machine());
  menu::start_up(l);
  run.machine().screen().clear();
  menu::PopupBox(l, 5, 10, 9, 10);
  menu::PopupBox(l, 5, 10, 5, 20);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(run.machine().screen().char_at(row, col), ' ');
  menu::PopupBox(l, 5, 10, 6, 11);
  // The screen is read directly here and gives code page 437 numbers, where the snapshots give
  // text.
  EXPECT_EQ(run.machine().screen().char_at(5, 10), 218);  // ┌
  EXPECT_EQ(run.machine().screen().char_at(6, 11), 217);  // ┘
}

TEST(MenuScreen, IssueNumberCentresWithHalvesToEven) {
  MenuRun run = open_menu("");
  menu::Launcher l(run.machine());
  menu::start_up(l);
  l.issue = {12, "Gennaio '90"};  // 12: " 12" is 3 wide, 14.5 goes to 14; date 11 wide: 13.5 goes to 14
  menu::draw_menu_screen(l);
  const console::Screen& s = run.machine().screen();
  EXPECT_EQ(s.char_at(2, 13), ' ');
  EXPECT_EQ(s.char_at(2, 14), 'N');
  // "Numero " fills columns 14 to 20, the number's leading blank stands in 21, and so the first
  // digit is in 22.
  EXPECT_EQ(s.char_at(2, 22), '1');
  EXPECT_EQ(s.char_at(3, 14), 'G');
}

TEST(AdvertPanel, CentresEachSlotWithHalvesToEven) {
  MenuRun run = open_menu("");
  menu::Launcher l(run.machine());
  menu::start_up(l);
  l.adverts = {};
  l.adverts[1] = "1234567890123456789012345678901";      // 31: 2 + 31 + 2
  l.adverts[2] = "12345678901234567890123456789";        // 29: 4 + 29 + 3
  l.adverts[3] = "12345678901234567890123456789012345";  // 35: 0 + 35 + 0
  l.adverts[4] = "123456789012345678901234567890123456"; // 36: no blanks at all
  run.machine().screen().color(7, 0);
  run.machine().screen().clear();
  // The filler shows which cells the panel leaves alone: column 41 on the left and whatever a row
  // does not reach on the right.
  for (int row = 7; row <= 23; ++row) run.machine().screen().print_at(row, 41, repeat("#", 39));
  l.settings.advert_start = 1;
  menu::AdvertPanel(l);
  const console::Screen& s = run.machine().screen();
  // Reads columns 41 to 79, one more than the panel on the left and two more on the right.
  auto row_text = [&s](int row) {
    std::string t;
    for (int col = 41; col <= 79; ++col) t += static_cast<char>(s.char_at(row, col));
    return t;
  };
  EXPECT_EQ(row_text(7), "#  1234567890123456789012345678901  ###");
  EXPECT_EQ(row_text(8), "#    12345678901234567890123456789   ##");
  // 35 characters give 0.5 on the left, which rounds to 0, and 0 on the right, so column 77 keeps
  // its filler.
  EXPECT_EQ(row_text(9), "#12345678901234567890123456789012345###");
  EXPECT_EQ(row_text(10), "#123456789012345678901234567890123456##");
  // An empty slot still overwrites the whole panel width: 18 blanks and 17.5 rounded to 18 make
  // 36.
  EXPECT_EQ(row_text(11), "#" + repeat(" ", 36) + "##");
  EXPECT_EQ(l.settings.advert_start, 18);
  // 17 + 17 = 34 is one past the last slot, so the start must go back to 1.
  l.settings.advert_start = 17;
  menu::AdvertPanel(l);
  EXPECT_EQ(l.settings.advert_start, 1);
}

// No slot may be wider than the 36 columns of the panel. The list of empty slots is checked both
// ways: those named must be empty and the others must have text.
TEST(AdvertText, TwoAdvertsWithTheirSeparators) {
  const auto& slots = menu::advert_text();
  const std::set<int> empty = {0, 6, 10, 13, 15, 18, 24, 25, 26, 27};
  for (int i = 0; i < 34; ++i) {
    const auto& slot = slots[static_cast<std::size_t>(i)];
    EXPECT_LE(console::text_length(slot), 36u) << i;
    EXPECT_EQ(slot.empty(), empty.count(i) == 1) << i;
  }
}

}  // namespace
