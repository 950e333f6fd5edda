/*
 * Drives the overview screen with scripted keys and compares the recorded snapshots and saved
 * files with the expected text, pixels and numbers. Each test builds its own PlotfracRun and puts
 * the files it needs on that run's disk before calling run(). A snap line in the script records
 * the screen at that moment, and the assertions look at the recordings once the program has ended.
 * Saved parameter files are read number by number in the order params_file writes them.
 */
#include <gtest/gtest.h>

#include "console/numbers.h"
#include "console/picture.h"
#include "script_fixture.h"
#include "zoom.h"

namespace plotfrac::testing {
namespace {

// Every step ends with its own newline, so the results can be joined directly into one script.
std::string repeat_step(const std::string& step, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += step + "\n";
  return out;
}

// The figure pixels of a graphics snapshot (the panel holds text).
std::vector<std::string> figure_area(const console::Snapshot& s) {
  // Cutting each row at 200 pixels keeps panel changes, such as the X/Y readout, out of the
  // comparison.
  std::vector<std::string> out;
  for (const auto& row : s.pixels) out.push_back(row.substr(0, 200));
  return out;
}

TEST(ZoomTest, OverviewScreenAndCursorPanel) {
  PlotfracRun r;
  install_overview(r.disk());
  r.run(kToOverview + "snap cursor\n");
  EXPECT_EQ(r.snap("cursor").mode, "graphics");
  expect_shown(r.snap("cursor"), {
      {1, 27, "    Insieme   "},
      {2, 27, "       di     "},
      {3, 27, "   MANDELBROT "},
      {6, 27, "      ↑"},
      {7, 30, " ←   →"},
      {8, 27, "      ↓"},
      {10, 27, "Usa le freccie"},
      {22, 27, "   finestra"},
      {24, 27, "X=  8 Y=  8"}});
  EXPECT_EQ(pixel(r.snap("cursor"), 10, 10), 0);  // drawn in colour 0 on entry
  EXPECT_EQ(pixel(r.snap("cursor"), 1, 1), 3);    // the frame of the picture
}

TEST(ZoomTest, CursorStaysWithinTheFigure) {
  PlotfracRun r;
  install_overview(r.disk());
  r.run(kToOverview + repeat_step("key Left", 9) + repeat_step("key Up", 9) + "snap corner\n" +
        repeat_step("key Right", 200) + repeat_step("key Down", 200) + "snap far\n");
  // Nine presses are two more than the seven that lead from 8 to 1, so the last two must have no
  // effect. The 200 presses back likewise exceed the 194 steps from 1 to 195.
  EXPECT_EQ(r.snap("corner").text_at(24, 27, 11), "X=  1 Y=  1");
  EXPECT_EQ(r.snap("far").text_at(24, 27, 11), "X=195 Y=195");
  // The pixels the cursor left show the picture again.
  const std::string picture = r.disk().read("GRAFICO");
  console::GraphicsBuffer buffer;
  console::decode_picture(picture, buffer);
  auto picture_pixel = [&](int x, int y) { return console::pixel_value(buffer.data(), x, y); };
  // The marked pixel lies two beyond the displayed position: X=8 marks column 10 and X=1 marks
  // column 3. The moves to the left therefore ran along pixel row 10 over columns 10 to 3, which
  // must show the picture again.
  for (int x = 3; x <= 10; ++x) EXPECT_EQ(pixel(r.snap("corner"), x, 10), picture_pixel(x, 10)) << x;
  // At its new place the cursor contrasts with the picture: colour 1 over a 0, colour 0 over
  // anything else.
  EXPECT_EQ(pixel(r.snap("corner"), 3, 3), picture_pixel(3, 3) == 0 ? 1 : 0);
}

TEST(ZoomTest, CursorOnColourZeroIsHiddenFirstThenShown) {
  PlotfracRun r;
  console::GraphicsBuffer blank{};
  r.disk().write("GRAFICO", console::encode_picture(blank));
  r.run(kToOverview + "snap start\nkey Right\nsnap moved\n");
  // The cursor is drawn in colour 0 on entry, which cannot be seen on a picture that is all colour
  // 0. After a move it takes the contrasting colour 1, and the pixel it left goes back to 0.
  EXPECT_EQ(pixel(r.snap("start"), 10, 10), 0);
  EXPECT_EQ(pixel(r.snap("moved"), 10, 10), 0);
  EXPECT_EQ(pixel(r.snap("moved"), 11, 10), 1);
  EXPECT_EQ(r.snap("moved").text_at(24, 27, 11), "X=  9 Y=  8");
}

TEST(ZoomTest, EscapeInWindowModeRestoresThePictureExactly) {
  PlotfracRun r;
  install_overview(r.disk());
  // The cursor stands at X=9 Y=9, pixel (11, 11), when B opens the 3 x 3 window. EEe grows it to 9
  // x 9 and C takes it back to 7 x 7, so with its top left corner fixed it ends at pixel 17.
  r.run(kToOverview + "key Right\nkey Down\nsnap before\nkeys B\nsnap open\nkeys EEeC\nsnap grown\nkey Esc\n"
        "snap after\nkey Up\nsnap moved\n");
  EXPECT_EQ(r.snap("open").text_at(15, 27, 14), "ESC Per uscire");
  EXPECT_EQ(r.snap("open").text_at(16, 27, 14), std::string(14, ' '));
  EXPECT_NE(figure_area(r.snap("grown")), figure_area(r.snap("before")));
  EXPECT_EQ(pixel(r.snap("grown"), 17, 17), 0);  // outline of the 7 x 7 window
  EXPECT_EQ(pixel(r.snap("grown"), 17, 11), 0);
  EXPECT_EQ(figure_area(r.snap("after")), figure_area(r.snap("before")));
  EXPECT_EQ(r.snap("after").text_at(15, 27, 14), "B  Blocca il  ");
  EXPECT_EQ(r.snap("after").text_at(16, 27, 10), "   cursore");
  EXPECT_EQ(r.snap("moved").text_at(24, 27, 11), "X=  9 Y=  8");  // arrows work again
}

TEST(ZoomTest, ArrowsAndShrinkDoNothingOnASmallWindow) {
  PlotfracRun r;
  install_overview(r.disk());
  r.run(kToOverview + "snap before\nkeys B\nkey Left\nkey Down\nkeys Cc\nkeys B\nsnap after\n");
  // The script sends no Esc before the second snapshot, so equality also requires that opening the
  // 3 x 3 window leaves the figure pixels alone.
  EXPECT_EQ(figure_area(r.snap("after")), figure_area(r.snap("before")));
  EXPECT_EQ(r.snap("after").text_at(24, 27, 11), "X=  8 Y=  8");
}

TEST(ZoomTest, WindowGrowsToTheLimitsAndNoFurther) {
  PlotfracRun r;
  install_overview(r.disk());
  // From (3, 3) the window can grow 96 times, up to 197; the 97th does nothing.
  r.run(kToOverview + repeat_step("key Left", 7) + repeat_step("key Up", 7) + "keys B\n" +
        repeat_step("keys E", 96) + "snap full\nkeys E\nsnap past\nkey Enter\nkey Enter\nkeys W\nkey Enter\n");
  // The window starts 3 pixels wide and gains 2 with each E: 3 + 2 * 96 = 195 pixels, from 3 to
  // 197.
  EXPECT_EQ(pixel(r.snap("full"), 197, 197), 0);
  EXPECT_EQ(pixel(r.snap("full"), 197, 100), 0);
  EXPECT_EQ(figure_area(r.snap("past")), figure_area(r.snap("full")));
  // Confirming it gives the same plane again, up to rounding.
  console::InputFile in("W.DAT", r.disk().read("W.DAT"));
  // The numbers come in file order, so column and row have to be read past before the step.
  in.read_number();
  in.read_number();
  const double step = in.read_number();
  // A window 195 pixels wide spread over 195 steps keeps the overview's step, and at X=1 Y=1 the
  // origin does not shift.
  EXPECT_NEAR(step, kOverviewStep, 1e-15);
  in.read_number();
  EXPECT_NEAR(in.read_number(), kOverviewOriginRe, 1e-12);
  EXPECT_NEAR(in.read_number(), kOverviewOriginIm, 1e-12);
}

TEST(ZoomTest, BlockThenEnterMagnifies65Times) {
  PlotfracRun r;
  install_overview(r.disk());
  r.run(kToOverview + kSmallWindow + "key Enter\nkeys M\nkey Enter\n");
  ASSERT_TRUE(r.disk().has("M.DAT"));
  console::InputFile in("M.DAT", r.disk().read("M.DAT"));
  EXPECT_EQ(in.read_number(), 1);
  EXPECT_EQ(in.read_number(), 1);
  const double step_re = in.read_number();
  const double step_im = in.read_number();
  // Three overview steps are divided over 195 new ones, a magnification of 195 / 3 = 65. The
  // comparison is exact, so the order of the operations matters here.
  EXPECT_EQ(step_re, 3 * kOverviewStep / 195);
  EXPECT_EQ(step_im, step_re);
  EXPECT_NEAR(kOverviewStep / step_re, 65, 1e-9);
  // X=8 and Y=8 lie seven steps from the edge, hence 7 steps added to -2 and to -1.25.
  EXPECT_EQ(in.read_number(), 7 * kOverviewStep - 2);
  EXPECT_EQ(in.read_number(), 7 * kOverviewStep - 1.25);
}

TEST(ZoomTest, MissingOverviewPictureEndsWithItsNumbers) {
  PlotfracRun r;
  EXPECT_EQ(r.run(kToOverview), 0);
  // No script line records "final"; the harness provides it for the screen the program ends on.
  EXPECT_NE(r.snap("final").text_at(1, 1, 40).find(" 53 "), std::string::npos) << r.snap("final").text_at(1, 1, 40);
}

TEST(ZoomTest, ZeroStepEndsTheProgramWithItsMessage) {
  PlotfracRun r;
  install_overview(r.disk());
  r.disk().write("Z", r.disk().read("GRAFICO"));
  // With a step of 0 the smallest window gives 3 * 0 / 195 = 0 again, which leads to the message
  // about the interval.
  r.disk().write("Z.DAT", params_file(196, 196, 0, -2, -1.25));
  EXPECT_EQ(r.run(kToZoomFigure + "keys Z\nkey Enter\n" + kSmallWindow + "snap small\nkeys x\n"), 0);
  // The message starts in column 10 and its first 31 characters reach column 40, so the rest
  // continues on the next row.
  EXPECT_EQ(r.snap("small").text_at(10, 10, 31), "INTERVALLO TROPPO PICCOLO! (ESC");
  EXPECT_EQ(r.snap("small").text_at(11, 1, 12), " PER USCIRE)");
  EXPECT_EQ(r.snap("final").mode, "text80");
}

}  // namespace
}  // namespace plotfrac::testing
