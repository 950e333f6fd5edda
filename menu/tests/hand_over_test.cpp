/*
 * Drives the launcher with key scripts from the menu to the end of a hand-over and checks the
 * screen, the exit status and the files left on the disk. A script selects an entry, a snapshot
 * keeps what is shown, and program.bat and menu.ini are then compared byte for byte. The tests go
 * through the requirement warning, the loading page, the farewell and the failures that lead to
 * the write-protection warning or back to the menu. A status of 0 is expected when the hand-over
 * completes, and 3 when the script runs out while a page still waits.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "console/testing.h"
#include "test_support.h"

using namespace menu_test;

namespace {

// Packs a text-mode attribute: background in bits 4 to 6, foreground in bits 0 to 3, and bit 7 for
// blinking when the foreground is above 15. For example, attr(31, 1) is 0x10 + 0x0F + 0x80 = 0x9F.
int attr(int foreground, int background) { return ((background & 7) << 4) | (foreground & 15) | (foreground > 15 ? 0x80 : 0); }

// Counts the Downs from the first entry, so it must start from a freshly drawn menu.
std::string select(int entry) { return repeat("key Down\n", entry) + "key Enter\n"; }

// Rows 10-16 of the requirement warning, from column 25.
std::vector<std::string> warning_rows(const console::Snapshot& s, int width = 32) {
  std::vector<std::string> rows;
  // Rows come back at full width with their trailing blanks, so shorter expected lines need pad.
  for (int row = 10; row <= 16; ++row) rows.push_back(s.text_at(row, 25, width));
  return rows;
}

// Fills with blanks up to the width by text_length; a text that is already as wide or wider comes
// back unchanged.
std::string pad(std::string text, int width = 32) {
  while (static_cast<int>(console::text_length(text)) < width) text += ' ';
  return text;
}

// One machine, one choice and the outcome. The two rows are the part of the warning that tells a
// memory shortage from a missing graphics adapter.
struct RequirementCase {
  const char* label;
  int memory_kb;
  bool mono_adapter;
  std::string before;  // keys before choosing
  int entry;
  std::string row11;   // empty: no warning, the program is loaded
  std::string row12;
};
// Makes a failed case print its label instead of the bytes of the struct.
void PrintTo(const RequirementCase& c, std::ostream* os) { *os << c.label; }

class Requirements : public ::testing::TestWithParam<RequirementCase> {};

// Runs until the script ends after the first page that follows the choice. An empty row11 expects
// the loading page and a finished hand-over; otherwise the warning must be on the screen and the
// batch file not yet written.
TEST_P(Requirements, WarnAtMostOnce) {
  const RequirementCase& c = GetParam();
  RunOptions options;
  options.memory_kb = c.memory_kb;
  options.mono_adapter = c.mono_adapter;
  // The keys in before come first because c and m redraw the menu and put the selection back on
  // the first entry, from which select counts.
  MenuRun run = run_menu(c.before + select(c.entry) + "snap shown\n", options);
  const console::Snapshot& s = run.snap("shown");
  if (c.row11.empty()) {
    EXPECT_EQ(s.text_at(8, 35, 10), "  CARICO  ");
    EXPECT_EQ(run.status(), 0);
    return;
  }
  EXPECT_EQ(s.text_at(8, 35, 10), "ATTENZIONE");
  EXPECT_EQ(s.text_at(11, 25, 32), pad(c.row11));
  EXPECT_EQ(s.text_at(12, 25, 32), pad(c.row12));
  EXPECT_EQ(run.status(), 3);
  EXPECT_FALSE(run.disk().has("program.bat"));
}

// The limits are inclusive: 512 Kbyte passes and 511 warns. With both needs unmet, as with 255
// Kbyte on a monochrome adapter, memory is reported first. The last two cases press m or c before
// choosing, and the result still follows the colour setting found at start-up, not the palette in
// use.
INSTANTIATE_TEST_SUITE_P(
    Cases, Requirements,
    ::testing::Values(
        RequirementCase{"memory_equal_passes", 512, false, "", 0, "", ""},
        RequirementCase{"memory_short_512", 511, false, "", 0, "chiede 512 Kbyte di RAM", "se il vostro computer non"},
        RequirementCase{"memory_short_256", 255, false, "", 2, "chiede 256 Kbyte di RAM", "se il vostro computer non"},
        RequirementCase{"memory_640_entry0", 640, false, "", 0, "", ""},
        RequirementCase{"graphics_on_mono", 640, true, "", 3, "chiede l'interfaccia grafi-", "ca:se il vostro computer non"},
        RequirementCase{"graphics_entry1_on_mono", 640, true, "", 1, "chiede l'interfaccia grafi-", "ca:se il vostro computer non"},
        RequirementCase{"text_program_on_mono", 640, true, "", 2, "", ""},
        RequirementCase{"memory_first_of_both", 255, true, "", 3, "chiede 256 Kbyte di RAM", "se il vostro computer non"},
        RequirementCase{"m_key_keeps_startup_colour", 640, false, "keys m\n", 3, "", ""},
        RequirementCase{"c_key_keeps_startup_mono", 640, true, "keys c\n", 3, "chiede l'interfaccia grafi-", "ca:se il vostro computer non"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(RequirementWarning, ShowsItsBoxInBothPalettes) {
  for (bool mono : {false, true}) {
    RunOptions options;
    // Below the 512 Kbyte that entry 0 asks for, so the warning appears in both rounds.
    options.memory_kb = 300;
    options.mono_adapter = mono;
    MenuRun run = run_menu(select(0) + "snap warn\n", options);
    const console::Snapshot& s = run.snap("warn");
    const int bg = mono ? 0 : 1;
    // Columns 22 to 58 hold the box: two edges and 35 columns inside.
    EXPECT_EQ(s.text_at(7, 22, 37), "┌" + repeat("─", 35) + "┐");
    EXPECT_EQ(s.text_at(17, 22, 37), "└" + repeat("─", 35) + "┘");
    EXPECT_EQ(s.char_at(12, 22), "│");
    EXPECT_EQ(s.char_at(12, 58), "│");
    EXPECT_EQ(s.attr_at(7, 22), attr(mono ? 15 : 12, bg));
    // Foreground 31 is 15 with blinking, the same in both palettes; the frame takes the warning
    // colour, 12 or 15.
    EXPECT_EQ(s.attr_at(8, 35), attr(31, bg));
    EXPECT_EQ(s.attr_at(10, 25), attr(15, bg));
    EXPECT_EQ(warning_rows(s), (std::vector<std::string>{
                                   pad("Il programma selezionato ri-"), pad("chiede 512 Kbyte di RAM"),
                                   pad("se il vostro computer non"), pad("la possiede non e' possibile"),
                                   pad("eseguirlo."), pad("RETURN per eseguire il programma"),
                                   pad("ESC per tornare al menu'")}));
  }
}

// The x and the Down must leave the warning up, or the keys after them would act on another page.
// Esc then has to show a fresh menu with the first entry highlighted, and Enter has to load the
// program although memory is short.
TEST(RequirementWarning, EscGoesBackOtherKeysAreIgnoredEnterRuns) {
  RunOptions options;
  options.memory_kb = 300;
  MenuRun back = run_menu(select(0) + "keys x\nkey Down\nkey Esc\nsnap menu\n", options);
  const console::Snapshot& m = back.snap("menu");
  EXPECT_EQ(m.attr_at(7, 10), attr(0, 10));
  // This cell held part of the warning's heading; a blank shows that the box is gone.
  EXPECT_EQ(m.char_at(8, 35), " ");
  EXPECT_FALSE(back.disk().has("program.bat"));

  MenuRun go = run_menu(select(0) + "keys x\nkey Enter\nsnap loading\n", options);
  EXPECT_EQ(go.snap("loading").text_at(8, 35, 10), "  CARICO  ");
  EXPECT_EQ(go.status(), 0);
  EXPECT_EQ(go.disk().read("program.bat"), "ECHO Ancora un attimo\r\nclinico\r\ntr5\r\n");
}

// The expected columns fit a title centred on column 40 with halves to even: 19 characters give
// 30.5 and go to 30, 21 give 29.5 and go to 30 as well.
struct LoadingCase {
  int entry;
  int column;
  std::string title;
  std::string command;
  bool printer;
};
void PrintTo(const LoadingCase& c, std::ostream* os) { *os << c.command; }

class Loading : public ::testing::TestWithParam<LoadingCase> {};

// Checks one hand-over from the loading page to the cleared screen, including both files written
// on the way.
TEST_P(Loading, ShowsTheNeedsAndWritesTheBatchFile) {
  const LoadingCase& c = GetParam();
  MenuRun run = run_menu(select(c.entry) + "snap loading\n");
  EXPECT_EQ(run.status(), 0);
  const console::Snapshot& s = run.snap("loading");
  EXPECT_EQ(s.text_at(8, 35, 10), "  CARICO  ");
  EXPECT_EQ(s.text_at(9, c.column, static_cast<int>(c.title.size())), c.title);
  // A blank just before the title proves that it starts in this column and not earlier.
  EXPECT_EQ(s.char_at(9, c.column - 1), " ");
  EXPECT_EQ(s.attr_at(9, c.column), attr(12, 1));
  EXPECT_EQ(s.text_at(11, 25, 31), pad("Sono necessari almeno:", 31));
  EXPECT_EQ(s.text_at(12, 25, 31), pad(c.entry == 0 ? "512 Kbyte di RAM" : "256 Kbyte di RAM", 31));
  // Programs without a printer must leave this row blank, not skip it, since something may have
  // stood there before.
  EXPECT_EQ(s.text_at(13, 25, 31), pad(c.printer ? "Stampante 80 colonne (opz.)" : "", 31));
  for (int row = 14; row <= 16; ++row) EXPECT_EQ(s.text_at(row, 23, 35), menu::blanks(35));
  EXPECT_EQ(s.char_at(7, 22), "┌");
  // The chosen command stands between the fixed first line and the closing tr5 line, each ended by
  // CR and LF.
  EXPECT_EQ(run.disk().read("program.bat"), "ECHO Ancora un attimo\r\n" + c.command + "\r\ntr5\r\n");
  // Colour is saved as 0. The menu was drawn once, so the advert start went from 1 to 18.
  EXPECT_EQ(run.disk().read("menu.ini"), " 0 \r\n 18 \r\n 0 \r\n");
  const console::Snapshot& f = run.snap("final");
  for (int row = 1; row <= 25; ++row) {
    // ASSERT stops at the first bad row, which spares a long list when the screen was not cleared
    // at all.
    ASSERT_EQ(f.text_at(row, 1, 80), menu::blanks(80));
    ASSERT_EQ(f.attr_at(row, 40), attr(11, 1));
  }
}

// Entries 0 to 4 are the programs; the subscription and the farewell take other ways out of the
// menu.
INSTANTIATE_TEST_SUITE_P(Entries, Loading,
                         ::testing::Values(LoadingCase{0, 35, "Il clinico", "clinico", true},
                                           LoadingCase{1, 30, "Didattica: Elemquiz", "elemquiz", false},
                                           LoadingCase{2, 36, "Letfermo", "letfermo", false},
                                           LoadingCase{3, 30, "Insiemi di Mandelbrot", "plotfrac", false},
                                           LoadingCase{4, 36, "Quiescor", "prevo", false}));

// Both runs measure from a snapshot taken before the choice. Without a key the pause must last its
// two seconds; the x in the second run has to end it well before that.
TEST(HandOver, PauseLastsTwoSecondsOrUntilAKey) {
  MenuRun waits = run_menu("snap before\n" + select(2));
  EXPECT_GE(waits.snap("final").time - waits.snap("before").time, 2.0);
  MenuRun cut = run_menu("snap before\n" + select(2) + "keys x\n");
  EXPECT_LT(cut.snap("final").time - cut.snap("before").time, 1.0);
  EXPECT_EQ(cut.status(), 0);
}

// The last entry goes straight to the hand-over. Its batch file holds the one Type line, without
// the program command and without the closing tr5.
TEST(HandOver, FarewellWritesTypeAddioAndClearsInFarewellColours) {
  for (bool mono : {false, true}) {
    RunOptions options;
    options.mono_adapter = mono;
    MenuRun run = run_menu(select(6), options);
    EXPECT_EQ(run.status(), 0);
    EXPECT_EQ(run.disk().read("program.bat"), "Type addio.txt\r\n");
    EXPECT_EQ(run.disk().read("menu.ini"), std::string(mono ? " 1 " : " 0 ") + "\r\n 18 \r\n 0 \r\n");
    const console::Snapshot& f = run.snap("final");
    EXPECT_EQ(f.text_at(12, 1, 80), menu::blanks(80));
    // The screen is cleared in a colour pair of its own: 2 on 1 in colour, 7 on 0 in monochrome.
    EXPECT_EQ(f.attr_at(12, 40), mono ? attr(7, 0) : attr(2, 1));
  }
}

// The key M draws the menu a second time, so the advert start runs 1, 18 and back to 1. The second
// run has a colour adapter, yet the saved 1 counts as its start-up setting and the graphics
// program brings up the warning.
TEST(HandOver, MonoChoiceIsSavedForTheNextRun) {
  MenuRun first = run_menu("keys M\n" + select(6));
  EXPECT_EQ(first.disk().read("menu.ini"), " 1 \r\n 1 \r\n 0 \r\n");  // two pages shown
  MenuRun second;
  second.disk().write("menu.ini", first.disk().read("menu.ini"));
  second.run(select(3) + "snap shown\n");
  EXPECT_EQ(second.snap("shown").text_at(8, 35, 10), "ATTENZIONE");
}

TEST(HandOver, OtherFailuresBringTheMenuBack) {
  // A file that cannot be made (a folder or a FIFO in the way): no
  // warning, the menu again, and what is in the way stays as it is.
  namespace fs = std::filesystem;
  // The obstacles cover both files of the hand-over, so that a failure on either one is seen to
  // lead to the menu.
  const struct {
    const char* what;
    const char* name;
    bool fifo;
  } cases[] = {{"a folder for program.bat", "program.bat", false},
               {"a FIFO for program.bat", "program.bat", true},
               {"a FIFO for menu.ini", "menu.ini", true}};
  for (const auto& c : cases) {
    // Opened first and run later, so that the obstacle can be put into the run's folder in
    // between.
    MenuRun run = open_menu(select(2) + "snap back\n");
    const fs::path in_the_way = run.disk().path() / c.name;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(in_the_way.c_str(), 0644), 0);
    } else {
      fs::create_directory(in_the_way);
    }
    run.run_opened();
    const console::Snapshot& s = run.snap("back");
    EXPECT_EQ(s.text_at(1, 1, 1), "╔") << c.what;
    EXPECT_EQ(s.char_at(8, 35), " ") << c.what;
    EXPECT_EQ(run.status(), 3) << c.what;
    // symlink_status looks at the entry itself and does not open it, which on a FIFO could block.
    EXPECT_EQ(fs::symlink_status(in_the_way).type(), c.fifo ? fs::file_type::fifo : fs::file_type::directory) << c.what;
    if (std::string(c.name) == "menu.ini") continue;  // failed later in the hand-over: the rest differs
    EXPECT_EQ(s.attr_at(7, 10), attr(0, 10)) << c.what;
    // The batch file is made before the settings file, so a failure on the first must leave no
    // menu.ini.
    EXPECT_FALSE(run.disk().has("menu.ini")) << c.what;
  }
}

// The write-protected diskette: a folder the user cannot write to refuses
// the batch file.
std::string run_write_protected(const std::string& script,
                                const std::function<std::string(const MenuRun&)>& check) {
  // The run is opened while the folder can still be written to, and the folder is closed
  // afterwards. The pages then run as a user without privileges, because root would ignore the
  // permission bits. The check gets the finished run and returns its findings as a string, empty
  // when everything holds.
  MenuRun run(console::testing::Reach::unprivileged);
  run.open(script);
  std::filesystem::permissions(run.disk().path(), std::filesystem::perms(0555));
  return console::testing::run_unprivileged([&] {
    run.run_opened();
    return check(run);
  });
}

// Adds the text of the failed expression to the report and goes on, so one report can name several
// differences.
#define CHECK_EQ_REPORT(report, a, b) \
  if (!((a) == (b))) (report) += std::string(#a) + " differs; "

TEST(WriteProtect, WarnsAndRetriesUntilTheFilesCanBeMade) {
  // Without a folder that the unprivileged user can reach, the test is skipped with the reason and
  // does not fail.
  if (auto why = console::testing::no_scratch_for_unprivileged()) GTEST_SKIP() << *why;
  const std::string report = run_write_protected(
      select(2) + "snap warn1\nkey Space\nsnap warn2\n", [](const MenuRun& run) {
        std::string r;
        // The Space between the two snapshots starts the hand-over again. It is refused again, so
        // the second warning must match the first in every checked cell.
        for (const char* name : {"warn1", "warn2"}) {
          const console::Snapshot& s = run.snap(name);
          CHECK_EQ_REPORT(r, s.text_at(7, 22, 1), "┌");
          CHECK_EQ_REPORT(r, s.text_at(17, 58, 1), "┘");
          CHECK_EQ_REPORT(r, s.text_at(8, 35, 10), "ATTENZIONE");
          CHECK_EQ_REPORT(r, s.attr_at(8, 35), attr(12, 1));
          CHECK_EQ_REPORT(r, s.attr_at(10, 25), attr(12, 1));
          // The full lines of this text are 29 columns wide, so just the two shorter ones need
          // padding.
          CHECK_EQ_REPORT(r, warning_rows(s, 29),
                          (std::vector<std::string>{"Perche' i programmi contenuti", "in  questo  disco  funzionino",
                                                    "correttamente occorre che  il", "disco non sia protetto  dalla",
                                                    pad("scrittura.", 29), "Togliete la protezione quindi",
                                                    pad("premete un tasto qualsiasi.", 29)}));
        }
        CHECK_EQ_REPORT(r, run.status(), 3);
        CHECK_EQ_REPORT(r, run.disk().has("program.bat"), false);
        CHECK_EQ_REPORT(r, run.disk().has("menu.ini"), false);
        return r;
      });
  EXPECT_EQ(report, "");
}

// The farewell shows no loading page first, so the menu stays visible round the box. The cells
// checked lie outside it: the frame corner, the last title in row 7 + 6 = 13 and the banner.
TEST(WriteProtect, FarewellBoxIsDrawnOverTheMenu) {
  if (auto why = console::testing::no_scratch_for_unprivileged()) GTEST_SKIP() << *why;
  const std::string report = run_write_protected(select(6) + "snap warn\n", [](const MenuRun& run) {
    std::string r;
    const console::Snapshot& s = run.snap("warn");
    CHECK_EQ_REPORT(r, s.text_at(8, 35, 10), "ATTENZIONE");
    CHECK_EQ_REPORT(r, s.text_at(1, 1, 1), "╔");
    CHECK_EQ_REPORT(r, s.text_at(13, 10, 4), "FINE");
    CHECK_EQ_REPORT(r, s.text_at(2, 49, 21), "Brascano Velcora TR 5");
    return r;
  });
  EXPECT_EQ(report, "");
}

// Enters the page loop at the warning itself, on a disk that can be written to, so that the retry
// can succeed. The launcher must be started up first, since drawing needs its palette, and the
// menu is drawn because the pages are laid over it.
TEST(WriteProtect, KeyStartsTheHandOverAgain) {
  MenuRun run = open_menu("snap warn\nkey Space\nsnap loading\n");
  menu::Launcher l(run.machine());
  menu::start_up(l);
  menu::draw_menu_screen(l);
  run.run_opened([&l](console::Machine&) {
    return menu::run_pages(l, {menu::Page::WriteProtectWarning, 2});
  });
  EXPECT_EQ(run.snap("warn").text_at(16, 25, 27), "premete un tasto qualsiasi.");
  const console::Snapshot& s = run.snap("loading");
  EXPECT_EQ(s.text_at(8, 35, 10), "  CARICO  ");
  // Row 10 held the first line of the warning and has no text on the loading page.
  EXPECT_EQ(s.text_at(10, 25, 29), menu::blanks(29));  // the warning is blanked
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.disk().read("program.bat"), "ECHO Ancora un attimo\r\nletfermo\r\ntr5\r\n");
}

// Calls the policy directly, without a machine. The warning needs both the refused permission and
// the hand-over page, and it must carry the entry on, here 3, so that the retry loads the same
// program.
TEST(FailurePolicy, OnlyARefusedHandOverAsksForTheProtection) {
  using menu::Page;
  const menu::Next hand_over{Page::HandOver, 3};
  EXPECT_EQ(menu::after_failure(hand_over, console::error::permission_denied).page, Page::WriteProtectWarning);
  EXPECT_EQ(menu::after_failure(hand_over, console::error::permission_denied).entry, 3);
  for (int code : {console::error::disk_full, console::error::disk_not_ready, console::error::bad_file_name})
    EXPECT_EQ(menu::after_failure(hand_over, code).page, Page::MenuScreen);
  // The same code from another page must lead to the menu, as there is no hand-over to repeat.
  EXPECT_EQ(menu::after_failure({Page::OfferScreen, 0}, console::error::permission_denied).page, Page::MenuScreen);
}

}  // namespace
