/*
 * Checks how the launcher reads, repairs and writes back menu.ini. The parameterised cases put the
 * file on the run's disk, open the machine and call start_up, then look at the settings and at the
 * facts and colours that follow from them. The other tests call save_settings directly or run the
 * whole launcher by a key script, so that a repaired value is followed as far as the file it
 * leaves.
 */
#include <gtest/gtest.h>

#include "test_support.h"

using namespace menu_test;

namespace {

struct IniCase {
  // Also the test's name suffix, so labels must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  bool present;
  std::string contents;
  bool mono_adapter;
  int mono;
  int advert_start;
};
// gtest finds this by the type's namespace and names the case with it in failure messages.
void PrintTo(const IniCase& c, std::ostream* os) { *os << c.label; }

class LoadSettings : public ::testing::TestWithParam<IniCase> {};

TEST_P(LoadSettings, ReadsRepairsOrFallsBack) {
  const IniCase& c = GetParam();
  RunOptions options;
  options.mono_adapter = c.mono_adapter;
  MenuRun run;
  if (c.present) run.disk().write("menu.ini", c.contents);
  run.open("", options);
  menu::Launcher l(run.machine());
  menu::start_up(l);
  EXPECT_EQ(l.settings.mono, c.mono);
  EXPECT_EQ(l.settings.advert_start, c.advert_start);
  EXPECT_EQ(l.facts.startup_mono, c.mono);
  EXPECT_EQ(l.colours.background, c.mono ? 0 : 1);
}

// A readable number out of range is repaired: -1, 2 and 7 become mono 1, and 34 becomes start 0.
// An unreadable one falls back on its own, so "1x" on a mono adapter gives mono 1 while the 5
// after it still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSettings,
    ::testing::Values(
        IniCase{"missing_colour", false, "", false, 0, 1},
        IniCase{"missing_mono_adapter", false, "", true, 1, 1},
        IniCase{"as_written", true, " 1 \r\n 18 \r\n 0 \r\n", false, 1, 18},
        IniCase{"file_wins_over_adapter", true, " 0 \r\n 5 \r\n 0 \r\n", true, 0, 5},
        IniCase{"minus_one_and_34", true, "-1\r\n34\r\n0\r\n", false, 1, 0},
        IniCase{"two_and_minus_one", true, "2\r\n-1\r\n0\r\n", false, 1, 0},
        IniCase{"zero_start_is_valid", true, "0\r\n0\r\n0\r\n", false, 0, 0},
        IniCase{"more_lines", true, "0\r\n7\r\n0\r\n1\r\n30\r\n", false, 0, 7},
        IniCase{"comma_items", true, "1,18\r\n", false, 1, 18},
        // unreadable values: each takes the value a missing file gives
        IniCase{"empty", true, "", false, 0, 1},
        IniCase{"empty_mono_adapter", true, "", true, 1, 1},
        IniCase{"cut_after_first", true, " 1 \r\n", false, 1, 1},
        IniCase{"cut_mid_line", true, " 1 \r\n 2", false, 1, 2},
        IniCase{"letters", true, "abc\r\nxyz\r\n", false, 0, 1},
        IniCase{"digits_then_letters", true, "1x\r\n5\r\n", true, 1, 5},
        IniCase{"beyond_16_bits", true, "70000\r\n-40000\r\n0\r\n", false, 0, 1},
        IniCase{"blank_lines_only", true, "\r\n\r\n\r\n", false, 0, 1},
        IniCase{"binary", true, std::string("\xff\x00\x01", 3), false, 0, 1}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(SaveSettings, WritesThreeIntegerLines) {
  MenuRun run = open_menu("");
  menu::Launcher l(run.machine());
  // Only two values are set; the file's third line is still written, as 0.
  l.settings = {1, 18};
  menu::save_settings(l);
  EXPECT_EQ(run.disk().read("menu.ini"), " 1 \r\n 18 \r\n 0 \r\n");
}

TEST(SaveSettings, RepairedValuesAreWrittenAtTheHandOver) {
  MenuRun run;
  run.disk().write("menu.ini", "7\r\n99\r\n");
  // the first page starts at slot 0, so the next one is 17
  run.run(repeat("key Down\n", 6) + "key Enter\n");
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.disk().read("menu.ini"), " 1 \r\n 17 \r\n 0 \r\n");
}

TEST(LoadSettingsRun, UnreadableFileStillReachesTheMenu) {
  MenuRun run;
  run.disk().write("menu.ini", "??\r\n");
  run.run("snap menu\n");
  const console::Snapshot& s = run.snap("menu");
  EXPECT_EQ(s.char_at(1, 1), "╔");
  EXPECT_EQ(s.text_at(7, 10, 23), "Il clinico             ");
}

}  // namespace
