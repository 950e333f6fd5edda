/*
 * Drives the program with key scripts on a disk folder of its own and checks how figures are
 * saved, loaded and continued, by the screens shown and the files left behind. A scripted test
 * first installs its files, then runs the script, then looks at the named snapshots. The installed
 * figures are a finished one, a half done one and one stopped on its last pixel, so they fall on
 * different sides of the checks for zooming and continuing. Damaged and missing files cover the
 * error numbers and the ways back to the title.
 */
#include <gtest/gtest.h>

#include <regex>

#include "console/numbers.h"
#include "console/picture.h"
#include "figure_files.h"
#include "script_fixture.h"
#include "zoom.h"

namespace plotfrac::testing {
namespace {

// Lets the plotting run to its end before the next key of the script.
const std::string kWholeFigure = "wait 100\n";

// A finished and an unfinished figure on disk, with the overview's picture.
void install_figures(PlotfracRun& r) {
  // Comes first because the three figures below copy the GRAFICO picture it puts on the disk.
  install_overview(r.disk());
  r.disk().write("DONE", r.disk().read("GRAFICO"));
  // Column and row 196 lie one past the last pixel, 195, and so mark a finished figure.
  r.disk().write("DONE.DAT", params_file(196, 196, kOverviewStep, -2, -1.25));
  r.disk().write("HALF", r.disk().read("GRAFICO"));
  r.disk().write("HALF.DAT", params_file(20, 100, kOverviewStep, -2, -1.25));
  r.disk().write("LAST", r.disk().read("GRAFICO"));
  r.disk().write("LAST.DAT", params_file(195, 195, kOverviewStep, -2, -1.25));
}

TEST(FigureFilesTest, ParametersReadBackAsTheSameDoubles) {
  PlotfracRun r;
  r.run("");
  // Values whose 16-digit form reads back as a neighbouring double.
  const double hard[] = {3 * kOverviewStep / 195, 0.1 + 0.2, 7 * kOverviewStep - 2, 1e-9 / 3};
  for (double v : hard) {
    // Guards the samples: a value that survives the 16-digit form would pass the checks below
    // without needing the longer one.
    ASSERT_NE(console::value_of(console::print_double(v)), v) << "needs only 16 digits: " << v;
    FigureParams f;
    f.column = 17;
    f.row = 42;
    f.step_re = f.step_im = v;
    // The origins differ in sign and size from the steps, so mixed-up fields would show.
    f.origin_re = -v;
    f.origin_im = v * 3;
    write_figure_params(r.machine(), "T.DAT", f);
    const FigureParams back = read_figure_params(r.machine(), "T.DAT");
    EXPECT_EQ(back.column, 17);
    EXPECT_EQ(back.row, 42);
    EXPECT_EQ(back.step_re, f.step_re);
    EXPECT_EQ(back.step_im, f.step_im);
    EXPECT_EQ(back.origin_re, f.origin_re);
    EXPECT_EQ(back.origin_im, f.origin_im);
  }
}

TEST(FigureFilesTest, ParameterLinesKeepTheirPrintForm) {
  PlotfracRun r;
  r.run("");
  FigureParams f{196, 196, kOverviewStep, 3 * kOverviewStep / 195, -2, 1e-9 / 3};
  write_figure_params(r.machine(), "F.DAT", f);
  const std::string text = r.disk().read("F.DAT");
  // 16 digits where they are enough.
  EXPECT_EQ(text.substr(0, 35), " 196 \r\n 196 \r\n .0128205128205128 \r\n");
  // A line is a blank or a minus sign, a number without a zero before its point, perhaps a D
  // exponent of two digits, and a closing blank.
  const std::regex line(R"([ -](\d+|\d*\.\d+)(D[-+]\d\d)? )");
  console::InputFile in("F.DAT", text);
  int lines = 0;
  while (!in.at_end()) {
    const std::string l = in.read_line();
    EXPECT_TRUE(std::regex_match(l, line)) << l;
    int digits = 0;
    // Digits of the exponent are left out. Without a D, find returns npos and substr keeps the
    // whole line.
    for (char c : l.substr(0, l.find('D'))) digits += c >= '0' && c <= '9';
    // 17 significant digits are enough to read back the same double.
    EXPECT_LE(digits, 17) << l;
    ++lines;
  }
  EXPECT_EQ(lines, 6);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(FigureFilesTest, NameOfNineCharactersIsAskedAgain) {
  PlotfracRun r;
  install_overview(r.disk());
  // The refused name stays in the field and AB is typed over its start. The snapshot comes before
  // the second Enter.
  r.run(kToOverview + kSmallWindow + "key Enter\nkeys 123456789\nkey Enter\nkeys AB\nsnap again\nkey Enter\n");
  EXPECT_EQ(r.snap("again").text_at(18, 27, 13), "AB3456789____");
  // The name ends where the typing ended: the leftover 3456789 on the screen is not part of it.
  EXPECT_TRUE(r.disk().has("AB"));
  EXPECT_TRUE(r.disk().has("AB.DAT"));
  EXPECT_FALSE(r.disk().has("123456789"));
}

TEST(FigureFilesTest, SavedPictureIsTheScreenBufferWithItsHeader) {
  PlotfracRun r;
  install_overview(r.disk());
  // Enter after half a second stops and saves a figure still being plotted, which continuation
  // then accepts.
  r.run(kToOverview + kSmallWindow + "wait 0.5\nkey Enter\nkeys PIC\nkey Enter\n" + kToContinue +
        "keys PIC\nkey Enter\nsnap loaded\n");
  const std::string bytes = r.disk().read("PIC");
  ASSERT_EQ(bytes.size(), 7u + 16384u);
  // The explicit length keeps the zero bytes, at which a plain C string would end. The last two
  // bytes are the size, low byte first: 0x4000 is 16384.
  EXPECT_EQ(bytes.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
  // Loaded again, the figure shows as it was saved.
  const auto& s = r.snap("loaded");
  ASSERT_EQ(s.pixels.size(), 200u);
  console::GraphicsBuffer buffer;
  console::decode_picture(bytes, buffer);
  // Compares the 200 columns that hold the figure and its frame; the panel to the right has other
  // texts after loading.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(console::pixel_value(buffer.data(), x, y), s.pixels[y][x] - '0') << x << "," << y;
  EXPECT_EQ(r.snap("loaded").text_at(13, 27, 5), "(PIC)");
}

TEST(FigureFilesTest, LoadNameLimitOfTwentyCharacters) {
  PlotfracRun r;
  // The first name has 21 characters and is refused, leaving an empty field. The second has 20 and
  // gets as far as the search for its file.
  r.run(kToZoomFigure + "keys ABCDEFGHIJKLMNOPQRSTU\nkey Enter\nsnap refused\nkeys ABCDEFGHIJKLMNOPQRST\nkey Enter\n"
        "snap missing @1\n");
  EXPECT_EQ(r.snap("refused").text_at(22, 52, 29), std::string(20, '_') + std::string(8, ' ') + " ");
  EXPECT_EQ(r.snap("missing").text_at(23, 10, 53), "Non riesco a trovare il file ABCDEFGHIJKLMNOPQRST.DAT");
}

TEST(FigureFilesTest, LoadedNameInBrackets) {
  // Up to 11 characters of the name are shown, so the 12-character name loses its L.
  struct Case {
    std::string name, shown;
  } cases[] = {{"ABCDEFGHIJK", "(ABCDEFGHIJK)"}, {"ABCDEFGHIJKL", "(ABCDEFGHIJK)"}, {"DONE", "(DONE)"}};
  for (const auto& c : cases) {
    PlotfracRun r;
    install_figures(r);
    r.disk().write(c.name, r.disk().read("DONE"));
    r.disk().write(c.name + ".DAT", r.disk().read("DONE.DAT"));
    r.run(kToZoomFigure + "keys " + c.name + "\nkey Enter\nsnap loaded\n");
    // The blanks up to 14 columns make sure that nothing follows the closing bracket.
    EXPECT_EQ(r.snap("loaded").text_at(13, 27, 14), c.shown + std::string(14 - c.shown.size(), ' ')) << c.name;
    // The cursor starts at screen pixel 10, which is figure pixel 8.
    EXPECT_EQ(r.snap("loaded").text_at(24, 27, 11), "X=  8 Y=  8");
  }
}

TEST(FigureFilesTest, ZoomRefusesAnUnfinishedFigure) {
  PlotfracRun r;
  install_figures(r);
  // HALF stopped at row 100 and is refused; the same prompt then takes LAST without going back to
  // the title.
  r.run(kToZoomFigure + "snap refused @1\nkeys HALF\nkey Enter\nsnap prompt\nkeys LAST\nkey Enter\nsnap last\n");
  EXPECT_EQ(r.snap("refused").text_at(23, 10, 52), "Non e' possibile ingrandire una figura non terminata");
  EXPECT_EQ(r.snap("prompt").text_at(23, 1, 80), std::string(80, ' '));
  EXPECT_EQ(r.snap("prompt").text_at(22, 10, 62), "Scrivi il nome della figura da caricare : ____________________");
  // Stopped on its last pixel: it may be zoomed into.
  EXPECT_EQ(r.snap("last").mode, "graphics");
}

TEST(FigureFilesTest, ContinuationRefusesAFinishedFigure) {
  PlotfracRun r;
  install_figures(r);
  // DONE is refused, then LAST opens. Its saved column was 195, yet plotting shows X=1 because a
  // continued row is drawn again from its first pixel.
  r.run(kToContinue + "snap refused @1\nkeys DONE\nkey Enter\nkeys LAST\nkey Enter\nsnap last\nkey Esc\n");
  EXPECT_EQ(r.snap("refused").text_at(23, 10, 53), "Non e' possibile continuare una figura gia' terminata");
  EXPECT_EQ(r.snap("last").mode, "graphics");
  expect_shown(r.snap("last"), {
      {24, 27, "X=  1  Y=195"},
      {13, 27, "(LAST)"},
      {6, 27, "ESC Abbandona"}});
}

// A damaged parameter file: a row far below any int starts the figure from its first row.
TEST(FigureFilesTest, ContinuationOfARowBeyondAnyIntStartsAtTheTop) {
  for (const char* row : {" -3E+09 ", " -3.4E+38 "}) {
    PlotfracRun r;
    install_figures(r);
    r.disk().write("WILD", r.disk().read("GRAFICO"));
    const std::string half = r.disk().read("HALF.DAT");
    // Finds the start of the third line, past two line ends, so that only column and row are
    // replaced and the steps and origins stay valid.
    const std::size_t steps = half.find("\r\n", half.find("\r\n") + 2) + 2;
    // Both rows still fit a single but lie below the smallest int, -2147483648.
    r.disk().write("WILD.DAT", std::string(" 20 \r\n") + row + "\r\n" + half.substr(steps));
    r.run(kToContinue + "keys WILD\nkey Enter\nsnap started\nkey Esc\n");
    EXPECT_EQ(r.snap("started").mode, "graphics") << row;
    EXPECT_EQ(r.snap("started").text_at(24, 27, 12), "X=  1  Y=  1") << row;
  }
}

// Values beyond a single's range and a picture longer than the screen end
// with the machine's error and the location, as any other bad file.
TEST(FigureFilesTest, OutOfRangeFilesEndWithTheirErrorNumbers) {
  struct Case {
    const char* what;
    std::string params;   // of figure BAD
    bool long_picture;    // its picture announces 16 385 bytes
    const char* numbers;  // shown at the cursor
  };
  // The four lines after column and row, valid in all three cases, so that the error comes from
  // the value under test.
  const std::string steps = " .0128205128205128 \r\n .0128205128205128 \r\n-2 \r\n-1.25 \r\n";
  const Case cases[] = {
      {"a row beyond a single", " 20 \r\n-1E39 \r\n" + steps, false, " 6  4050 "},
      {"a column beyond a single", " 3.5E+38 \r\n 20 \r\n" + steps, false, " 6  4050 "},
      {"a picture longer than the screen", " 20 \r\n 20 \r\n" + steps, true, " 54  4080 "},
  };
  for (const Case& c : cases) {
    PlotfracRun r;
    install_figures(r);
    std::string picture = r.disk().read("GRAFICO");
    if (c.long_picture) {
      // Raises the low byte of the size from 0x4000 to 0x4001. The extra bytes below make the file
      // long enough, so the error is about the size and not about an early end.
      picture[5] = 0x01;
      picture += std::string(16, '\0');
    }
    r.disk().write("BAD", picture);
    r.disk().write("BAD.DAT", c.params);
    const int status = r.run(kToContinue + "keys BAD\nkey Enter\nsnap error\nkeys z\n");
    // The program reports the error on the screen and still returns 0.
    EXPECT_EQ(status, 0) << c.what;
    bool shown = false;
    // Searches all 25 rows, because the numbers appear wherever the cursor stood.
    for (int row = 1; row <= 25; ++row) shown = shown || r.snap("error").text_at(row, 1, 80).find(c.numbers) != std::string::npos;
    EXPECT_TRUE(shown) << c.what;
    EXPECT_EQ(r.snap("final").mode, "text80") << c.what;
  }
}

TEST(FigureFilesTest, MissingParameterFileAsksAgain) {
  for (auto [entry, blanks] : {std::pair{kToZoomFigure, 56}, std::pair{kToContinue, 57}}) {
    PlotfracRun r;
    // After the message the name is asked again, and Enter on the empty field goes back to the
    // title.
    r.run(entry + "snap message @1\nkeys NOPE\nkey Enter\nsnap after\nkey Enter\nsnap title\n");
    EXPECT_EQ(r.snap("message").text_at(23, 10, 37), "Non riesco a trovare il file NOPE.DAT");
    EXPECT_EQ(r.snap("after").text_at(23, 1, 80), std::string(80, ' '));
    EXPECT_EQ(r.snap("after").text_at(22, 52, 20), std::string(20, '_'));
    // Attribute 0x70 is colour 0 on background 7, the highlight of the last menu entry on a fresh
    // title page.
    EXPECT_EQ(r.snap("title").attr_at(10, 12), 0x70);
    (void)blanks;
  }
}

TEST(FigureFilesTest, MissingPictureFileRestartsFromTheTitle) {
  for (const std::string& entry : {kToZoomFigure, kToContinue}) {
    PlotfracRun r;
    install_figures(r);
    // Only the parameters exist. They are copied from LAST because a figure stopped on its last
    // pixel passes the checks of both menu entries, so both get as far as the picture.
    r.disk().write("LOST.DAT", r.disk().read("LAST.DAT"));
    // No key follows the message: the program returns to the title by itself.
    r.run(entry + "keys LOST\nkey Enter\nsnap message @1\nsnap title\n");
    EXPECT_EQ(r.snap("message").mode, "graphics");
    EXPECT_EQ(r.snap("message").text_at(1, 1, 36), "NON RIESCO A TROVARE IL GRAFICO LOST");
    EXPECT_EQ(r.snap("title").mode, "text80");
    EXPECT_EQ(r.snap("title").attr_at(10, 12), 0x70);
  }
}

TEST(FigureFilesTest, LoadNameWithAPathEndsWithItsNumbers) {
  PlotfracRun r;
  install_figures(r);
  const int status = r.run(kToContinue + "keys ../HALF\nkey Enter\nsnap error\nkeys z\n");
  EXPECT_EQ(status, 0);
  EXPECT_NE(r.snap("error").text_at(23, 1, 20).find(" 64 "), std::string::npos) << r.snap("error").text_at(23, 1, 20);
  EXPECT_EQ(r.snap("final").mode, "text80");
}

// A figure stopped, saved, loaded and continued is the figure computed in one go.
TEST(FigureFilesTest, ContinuedFigureEqualsOneComputedInOneGo) {
  // Two E keys widen the window from 3 to 7 pixels, so the new step is 7 overview steps divided by
  // 195.
  const std::string zoom = kToOverview + "key Right\nkey Right\nkey Down\nkeys B\nkeys E\nkeys E\nkey Enter\n";
  PlotfracRun whole;
  install_overview(whole.disk());
  whole.run(zoom + kWholeFigure + "key Enter\nkeys WHOLE\nkey Enter\n");
  PlotfracRun parts;
  install_overview(parts.disk());
  // The figure is stopped twice and loaded twice. Space pauses the plotting, and the Esc after it
  // is the key that ends the pause, so it does not abandon the figure.
  parts.run(zoom + "wait 12.3456\nkey Enter\nkeys PART\nkey Enter\n" + kToContinue +
            "keys PART\nkey Enter\nkey Space\nkey Esc\nwait 3\nkey Enter\nkeys PART\nkey Enter\n" + kToContinue +
            "keys PART\nkey Enter\n" + kWholeFigure + "key Enter\nkeys PART\nkey Enter\n");
  ASSERT_TRUE(whole.disk().has("WHOLE"));
  ASSERT_TRUE(parts.disk().has("PART"));
  EXPECT_EQ(parts.disk().read("PART"), whole.disk().read("WHOLE"));
  EXPECT_EQ(parts.disk().read("PART.DAT"), whole.disk().read("WHOLE.DAT"));
  // The window's steps needed 17 digits: a 16-digit file would have shifted them.
  console::InputFile in("WHOLE.DAT", whole.disk().read("WHOLE.DAT"));
  // Skips column and row; the third line is step_re.
  in.read_line();
  in.read_line();
  const std::string step = in.read_line();
  EXPECT_NE(console::value_of(console::print_double(console::value_of(step))), console::value_of(step)) << step;
}

// A failure inside a file service reports the location the program had set.
struct DamagedFileCase {
  const char* label;
  const char* file;
  std::size_t kept;  // bytes of the stored file left
  // Parameter errors appear on row 23 of the text screen, picture errors on row 1 of the graphics
  // screen.
  int row;
  std::string numbers;
};
// GoogleTest finds this overload by the argument's type and prints the label for a case instead of
// its raw bytes.
void PrintTo(const DamagedFileCase& c, std::ostream* os) { *os << c.label; }

class DamagedFile : public ::testing::TestWithParam<DamagedFileCase> {};

TEST_P(DamagedFile, ShowsItsNumbersAndTheLocation) {
  const DamagedFileCase& c = GetParam();
  PlotfracRun r;
  install_figures(r);
  // Shortens the one file under test to its first bytes; the rest of HALF stays whole.
  r.disk().write(c.file, r.disk().read(c.file).substr(0, c.kept));
  r.run(kToContinue + "keys HALF\nkey Enter\nsnap error\nkeys z\n");
  EXPECT_EQ(r.snap("error").text_at(c.row, 1, static_cast<int>(c.numbers.size())), c.numbers);
}

// 20 bytes end before the six parameters do, and 100 bytes hold the 7-byte header but not the
// 16384 that follow: both give 62. An empty picture has no header at all and gives 54. The second
// number tells parameters, 4050, from picture, 4080.
INSTANTIATE_TEST_SUITE_P(FigureFilesTest, DamagedFile,
                         ::testing::Values(DamagedFileCase{"cut_parameters", "HALF.DAT", 20, 23, " 62  4050 "},
                                           DamagedFileCase{"cut_picture", "HALF", 100, 1, " 62  4080 "},
                                           DamagedFileCase{"not_a_picture", "HALF", 0, 1, " 54  4080 "}));

// A disk folder that refuses new files stops the save with the error line.
TEST(FigureFilesTest, SaveOntoAProtectedFolderShowsTheErrorLine) {
  if (auto why = console::testing::no_scratch_for_unprivileged()) GTEST_SKIP() << *why;
  PlotfracRun r(console::testing::Reach::unprivileged);
  install_overview(r.disk());
  // Mode 0555 allows reading and entering the folder but not creating files in it.
  std::filesystem::permissions(r.disk().path(), std::filesystem::perms(0555));
  // The root user is not bound by such permissions, so the script has to run without privileges.
  const std::string line = console::testing::run_unprivileged([&] {
    r.run(kToOverview + kSmallWindow + "key Enter\nkeys AB\nkey Enter\nsnap error\n");
    // The line runs on into the next row.
    return r.snap("error").text_at(1, 27, 14) + r.snap("error").text_at(2, 1, 8) + "|" + std::to_string(r.disk().has("AB"));
  });
  // The message has 22 characters: 14 fit from column 27 to 40 and 8 go on in the next row. The
  // final 0 says that no file AB was left.
  EXPECT_EQ(line, "** ERRORE ** 70  3040 |0");
}

}  // namespace
}  // namespace plotfrac::testing
