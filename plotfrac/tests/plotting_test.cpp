/*
 * Runs the plotting page from scripts and checks the screen, the timing of keys and the files that
 * a save leaves. Most tests install the overview picture first, go through the overview to a small
 * window, and then let virtual time pass. One poll of the clock goes with one pixel, so a wait in
 * the script decides how far the figure gets. Figure pixel (x, y) appears on screen at (x + 2, y +
 * 2), inside the frame.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "console/headless.h"
#include "console/numbers.h"
#include "console/picture.h"
#include "escape.h"
#include "plotting.h"
#include "script_fixture.h"
#include "zoom.h"

namespace plotfrac::testing {
namespace {

// Enough virtual time for a whole figure: each empty poll takes 1 ms.
const std::string kWholeFigure = "wait 100\n";

// Splits a saved parameter file into lines; the tests read the column from the first and the row
// from the second.
std::vector<std::string> params_of(const PlotfracRun& r, const std::string& name) {
  std::vector<std::string> lines;
  console::InputFile in(name, r.disk().read(name));
  while (!in.at_end()) lines.push_back(in.read_line());
  return lines;
}

// The status line rewritten in place reads as the mask prints it, also
// after longer and shorter numbers and outside 0-999.
TEST(PlottingTest, StatusLineDigitsMatchTheMask) {
  // One object serves all 289 pairs, because the text is edited in place and a digit left from the
  // previous pair is what could go wrong.
  StatusLine line;
  // The order makes lengths grow and shrink between neighbours, such as 999 to 5, 1000 to -1 and
  // 12345 to 7.
  const int values[] = {1, 0, 9, 10, 11, 99, 100, 105, 196, 999, 5, 1000, -1, -42, 12345, 7, 195};
  for (int column : values)
    for (int row : values)
      ASSERT_EQ(line.text(column, row), console::format_using("X=###  Y=###", {column, row}))
          << column << "," << row;
}

TEST(PlottingTest, ScreenOfANewFigure) {
  PlotfracRun r;
  install_overview(r.disk());
  r.run(kToOverview + kSmallWindow + "snap first\nkey Esc\nsnap menu\n");
  const auto& s = r.snap("first");
  EXPECT_EQ(s.mode, "graphics");
  expect_shown(r.snap("first"), {
      {1, 27, "    Insieme   "},
      {3, 27, "   MANDELBROT "},
      {6, 27, "ESC Abbandona"},
      {8, 27, "    salvare"},
      {10, 27, "RETURN Salva"},
      {11, 27, "   la figura"},
      {24, 27, "X=  1  Y=  1"}});
  EXPECT_EQ(pixel(r.snap("first"), 1, 1), 3);
  EXPECT_EQ(pixel(r.snap("first"), 199, 199), 3);
  EXPECT_EQ(pixel(r.snap("first"), 100, 1), 3);
  // Screen (4, 3) is figure pixel (2, 1), one past the pixel in the status line.
  EXPECT_EQ(pixel(r.snap("first"), 4, 3), 0);  // not drawn yet
  // Esc abandons: nothing saved, the title page is back.
  EXPECT_EQ(r.snap("menu").mode, "text80");
  EXPECT_EQ(r.snap("menu").attr_at(10, 12), 0x70);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(r.disk().path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // GRAFICO only
}

TEST(PlottingTest, SpaceThenEscOnlyPauses) {
  PlotfracRun r;
  install_overview(r.disk());
  // The first Esc only ends the pause. The 0.05 s that follow are about 50 polls, so about 50
  // pixels, well inside the first row.
  r.run(kToOverview + kSmallWindow + "key Space\nkey Esc\nwait 0.05\nsnap going\nkey Esc\n");
  const std::string status = r.snap("going").text_at(24, 27, 12);
  EXPECT_EQ(status.substr(0, 2), "X=");
  // A bound below 50 leaves room for the few polls that do not draw.
  EXPECT_GT(std::stoi(status.substr(2, 3)), 40) << status;
  EXPECT_EQ(status.substr(5), "  Y=  1");
  EXPECT_EQ(r.snap("going").mode, "graphics");
}

// A snapshot taken while the figure is drawn (whatever the program is doing
// then) shows the status line of the last pixel drawn: every pixel before
// it as the finished figure has it, none after it yet.
TEST(PlottingTest, ASnapshotWhilePlottingShowsThePixelOfItsStatusLine) {
  PlotfracRun r;
  install_overview(r.disk());
  r.run(kToOverview + kSmallWindow + "snap mid @20\n" + kWholeFigure + "snap done\nkey Esc\n");
  const std::string status = r.snap("mid").text_at(24, 27, 12);
  ASSERT_EQ(status.substr(0, 2), "X=") << status;
  ASSERT_EQ(status.substr(5, 4), "  Y=") << status;
  // In X=###  Y=### the column digits start at index 2 and the row digits at index 9.
  const int column = std::stoi(status.substr(2, 3)), row = std::stoi(status.substr(9, 3));
  // Keeps the check from being empty: there must be whole rows both above and below the one being
  // drawn.
  ASSERT_GE(row, 2);
  ASSERT_LE(row, 194);
  for (int py = 1; py <= 195; ++py)
    for (int px = 1; px <= 195; ++px) {
      // With X= 50 and Y=103, pixel (50, 103) counts as drawn and (51, 103) must still be 0.
      const bool drawn = py < row || (py == row && px <= column);
      ASSERT_EQ(pixel(r.snap("mid"), px + 2, py + 2), drawn ? pixel(r.snap("done"), px + 2, py + 2) : 0)
          << px << "," << py << " with " << status;
    }
}

// Each pixel takes one poll of the virtual clock, rows drawn whole or not:
// Enter a given time later saves the pixel as many pixels further on.
TEST(PlottingTest, AKeyStopsTheFigureAtThePixelOfItsTime) {
  // Returns the saved position as one running number from 1: column 5 of row 3 gives 2 * 195 + 5 =
  // 395.
  auto saved_pixel = [](const std::string& wait) {
    PlotfracRun r;
    install_overview(r.disk());
    r.run(kToOverview + kSmallWindow + "wait " + wait + "\nkey Enter\nkeys P\nkey Enter\n");
    const auto lines = params_of(r, "P.DAT");
    EXPECT_EQ(lines.size(), 6u) << wait;
    // EXPECT_EQ does not leave the lambda, and lines[1] must not be read from a shorter list.
    if (lines.size() != 6u) return -1;
    return (std::stoi(lines[1]) - 1) * kFigureSize + std::stoi(lines[0]);
  };
  // The time spent before plotting is part of this number, so the later waits are compared with it
  // and not with fixed pixels.
  const int first = saved_pixel("20");
  ASSERT_GT(first, kFigureSize);
  struct Later {
    const char* wait;
    int pixels;
  };
  // The waits end one short of a row, on a full row, one past it, on two rows, and at 1500, which
  // is 7 rows and 135 pixels.
  for (const Later& later : {Later{"20.001", 1}, Later{"20.194", 194}, Later{"20.195", 195}, Later{"20.196", 196},
                             Later{"20.39", 390}, Later{"21.5", 1500}})
    EXPECT_EQ(saved_pixel(later.wait), first + later.pixels) << later.wait;
}

TEST(PlottingTest, FinishedFigureWaitsForEnterOrEsc) {
  PlotfracRun r;
  install_overview(r.disk());
  r.run(kToOverview + kSmallWindow + kWholeFigure + "snap done\nkeys xq \nkey Up\nkey F2\nsnap still\nkey Enter\n"
        "keys FIN\nkey Enter\n");
  expect_shown(r.snap("done"), {
      {24, 27, "X=196  Y=195"},
      {19, 27, "  FIGURA"},
      {20, 27, " TERMINATA"}});
  // The stray keys must neither redraw anything nor end the wait; the Enter after them is what
  // opens the save.
  EXPECT_EQ(r.snap("still").pixels, r.snap("done").pixels);
  EXPECT_EQ(console::headless_record(r.machine()).sound_log().size(), 2u);
  const auto lines = params_of(r, "FIN.DAT");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " 196 ");
  // The saved row is 196 although the status line stops at 195: both counters are stored one past
  // the end.
  EXPECT_EQ(lines[1], " 196 ");
}

TEST(PlottingTest, ArrowAndFunctionKeysChangeNothing) {
  PlotfracRun quiet, busy;
  install_overview(quiet.disk());
  install_overview(busy.disk());
  // A figure is 195 * 195 = 38025 pixels, about 38 s at 1 ms each, so the wait of 100 s outlasts
  // it.
  const std::string tail = kWholeFigure + "key Enter\nkeys FIN\nkey Enter\n";
  quiet.run(kToOverview + kSmallWindow + tail);
  busy.run(kToOverview + kSmallWindow + "key Up\nkey F1\nkey Right\nkeys a\nkey Tab\nkey Alt+F10\n" + tail);
  // The comparisons below mean something only if the save took place.
  ASSERT_TRUE(quiet.disk().has("FIN"));
  EXPECT_EQ(busy.disk().read("FIN"), quiet.disk().read("FIN"));
  EXPECT_EQ(busy.disk().read("FIN.DAT"), quiet.disk().read("FIN.DAT"));
}

TEST(PlottingTest, EnterOnTheFirstPixelSavesOneOne) {
  PlotfracRun r;
  install_overview(r.disk());
  r.run(kToOverview + kSmallWindow + "key Enter\nsnap dialog\nkeys P1\nkey Enter\nsnap saved @60\n");
  expect_shown(r.snap("dialog"), {
      {15, 27, "Dammi il nome"},
      {16, 27, "della figura:"},
      {18, 27, "_____________"}});
  const auto lines = params_of(r, "P1.DAT");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " 1 ");
  EXPECT_EQ(lines[1], " 1 ");
  // The stored picture holds the figure, its frame and an empty panel.
  console::GraphicsBuffer buffer;
  console::decode_picture(r.disk().read("P1"), buffer);
  // Hides the snapshot helper of the same name: from here on pixel reads the decoded file, not the
  // screen.
  auto pixel = [&](int x, int y) { return console::pixel_value(buffer.data(), x, y); };
  // The panel showed text and the name dialog just before the save, and none of it may reach the
  // file.
  for (int y = 0; y < 200; ++y)
    for (int x = 200; x < 320; ++x) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(pixel(1, 1), 3);
}

TEST(PlottingTest, SaveWithAPathFailsThroughThePlottingHandler) {
  // An empty name is an error here, whereas the load prompt takes it as a way back to the title.
  for (const std::string name : {"../pfx", "a/b", "..", ""}) {
    PlotfracRun r;
    install_overview(r.disk());
    // The error page stays until a key is pressed; z is an arbitrary one, and the title menu
    // follows.
    r.run(kToOverview + kSmallWindow + "key Enter\nkeys " + name + "\nkey Enter\nsnap error\nkeys z\nsnap menu\n");
    EXPECT_EQ(r.snap("error").text_at(1, 27, 14), "** ERRORE ** 6") << name;
    EXPECT_EQ(r.snap("error").text_at(2, 1, 4), "4  3") << name;
    EXPECT_EQ(r.snap("menu").mode, "text80");
    EXPECT_EQ(r.snap("menu").attr_at(10, 12), 0x70);
    // This is where ../pfx would land if the name were used as a path from the disk directory.
    EXPECT_FALSE(std::filesystem::exists(r.disk().path().parent_path() / "pfx"));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(r.disk().path())) files += e.is_regular_file();
    // Only the installed overview is left, so the failed save has not left a partial picture or
    // parameter file.
    EXPECT_EQ(files, 1) << name;
  }
}

}  // namespace
}  // namespace plotfrac::testing
