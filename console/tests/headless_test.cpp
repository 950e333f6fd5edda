/*
 * Runs small programs and the test card on the headless display, where a script supplies the keys
 * and time is virtual. The script moves on as the program reads the keyboard, so what a snapshot
 * shows depends on the reads made before it. `HeadlessProgram` gives back the exit status and the
 * snapshots by name, with "final" taken at the end. A normal end passes on the program's own
 * status; 1 is an unhandled failure, 2 a snapshot that cannot be written, and 3 a run ended for
 * want of keys.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "console/headless.h"
#include "console/machine.h"
#include "console/snapshot.h"
#include "console/testing.h"

using console::testing::HeadlessProgram;
using console::testing::read_file;
using console::testing::TempDir;

namespace {

// For tests that build a machine directly and need nothing set but the script.
console::Settings script(const std::string& keys) {
  console::Settings s;
  s.keys_script = keys;
  return s;
}

// Echoes keys until Esc, then ends by itself.
int echo_program(console::Machine& m) {
  m.screen().print_at(1, 1, "pronto");
  for (;;) {
    auto k = m.keyboard().wait();
    // Esc is tested before the echo, so it leaves no mark on the screen. An extended key such as
    // Up is shown as a star.
    if (k.code == 27) return 0;
    m.screen().put_code(k.extended() ? '*' : k.code);
  }
}

}  // namespace

TEST(Headless, KeysComeOneAtEachReadAndSnapsShowTheScreenAtTheNextRead) {
  HeadlessProgram echo("test", echo_program);
  // "pronto" fills columns 1 to 6, so a and b land in 7 and 8. The snap is taken at the read after
  // b, when both are on the screen, and Up then adds the star in column 9.
  EXPECT_EQ(echo.run("keys ab\nsnap two\nkey Up\nkey Esc\n"), 0);
  EXPECT_EQ(echo.snap("two").text_at(1, 1, 8), "prontoab");
  EXPECT_EQ(echo.snap("final").text_at(1, 7, 3), "ab*");
}

TEST(Headless, AUsedUpScriptEndsAtTheNextWaitingReadWithStatus3) {
  HeadlessProgram echo("test", echo_program);
  // Without an Esc the program would wait for ever after x; the display ends it at that read and
  // still takes the final snapshot.
  EXPECT_EQ(echo.run("keys x\n"), 3);
  EXPECT_EQ(echo.snap("final").text_at(1, 1, 7), "prontox");
}

TEST(Headless, WaitStepsLetVirtualTimePass) {
  HeadlessProgram echo("test", echo_program);
  echo.run("wait 2.5\nsnap later\nkey Esc\n");
  EXPECT_DOUBLE_EQ(echo.snap("later").time, 2.5);
}

int poll_program(console::Machine& m) {
  // Counts polls until Esc, like a menu turning its adverts.
  int polls = 0;
  // The loop has no pause of its own: the clock moves because polls that find no key advance it.
  for (;;) {
    auto k = m.keyboard().poll();
    ++polls;
    if (k && k->code == 27) break;
    if (m.clock().elapsed() > 30) m.screen().print_at(2, 1, "mezzo minuto");
  }
  m.screen().print_at(3, 1, std::to_string(polls));
  return 0;
}

TEST(Headless, EmptyPollsAdvanceOneMillisecondAndScheduledSnapsFire) {
  HeadlessProgram polls("test", poll_program);
  // The time after @ is counted from the start of the run, so this snapshot fires in the middle of
  // the wait. At 10 seconds the half minute has not passed and row 2 is still blank.
  EXPECT_EQ(polls.run("snap early @10\nwait 40\nkey Esc\n"), 0);
  const console::Snapshot& early = polls.snap("early");
  EXPECT_DOUBLE_EQ(early.time, 10);
  EXPECT_EQ(early.text_at(2, 1, 5), "     ");
  const console::Snapshot& final = polls.snap("final");
  EXPECT_EQ(final.text_at(2, 1, 5), "mezzo");
  // The slack covers two polls of a millisecond each.
  EXPECT_NEAR(final.time, 40, 0.002);
}

TEST(Headless, SixHundredSecondsWithoutAKeyEndTheRun) {
  HeadlessProgram polls("test", poll_program);
  // An empty script leaves the polls without a key, so only the limit on virtual time can stop
  // this loop.
  EXPECT_EQ(polls.run(""), 3);
  EXPECT_NEAR(polls.snap("final").time, 600, 0.002);
}

TEST(Headless, TypeaheadPutsAllKeysInTheBufferAtOnce) {
  console::Machine m(script("typeahead abc\n"), "test");
  // With `keys` the letters would come one at each read; here b and c are already waiting once a
  // has been taken.
  EXPECT_TRUE(m.keyboard().poll()->is('a'));
  EXPECT_FALSE(m.keyboard().empty());
}

TEST(Headless, MalformedScriptsAreRefusedWithTheirLine) {
  // In turn: an unknown step, a misspelt key name, a wait that is not a number, a snapshot name
  // that is a path, a time that is not a number, and a key code of 0. The machine's constructor
  // refuses them, before any program runs.
  for (const char* bad : {"keys a\nbogus\n", "key Enterr\n", "wait x\n", "snap ../x\n", "snap a @b\n", "key code 0\n"}) {
    try {
      console::Machine m(script(bad), "test");
      FAIL() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("key script line"), std::string::npos) << e.what();
    }
  }
}

TEST(Headless, AnUnhandledFailureEndsTheProgramWithItsMessage) {
  HeadlessProgram failing("test", [](console::Machine& m) -> int {
    // Sets the point that the message on the screen must name.
    m.at(1020);
    m.disk().open_input("manca.txt");
    return 0;
  });
  EXPECT_EQ(failing.run(""), 1);
  const console::Snapshot& final = failing.snap("final");
  // The message is shown on row 1 of the screen itself, with the error number and the point, so
  // the final snapshot holds it.
  EXPECT_EQ(final.text_at(1, 1, 16), "File non trovato");
  EXPECT_NE(final.text[0].find("errore 53 al punto 1020"), std::string::npos);
}

TEST(Headless, AFinalSnapshotThatCannotBeWrittenGivesStatusTwoHoweverTheProgramEnded) {
  const struct {
    const char* how;
    bool fails;
  } cases[] = {{"normal end", false}, {"failure", true}};
  for (const auto& c : cases) {
    TempDir dir;
    const auto shots = dir / "shots";
    std::filesystem::create_directory(shots);
    console::Settings s;
    s.keys_script = "key Esc\n";
    s.snapshots_dir = shots.string();
    s.disk_dir = dir.str();
    ::testing::internal::CaptureStderr();
    const int status = console::run_program("test", s, {}, [&](console::Machine& m) -> int {
      // The folder has to exist when the run starts, because a missing one is refused then.
      // Removing it from inside the program makes the final snapshot the first write to meet the
      // loss.
      std::filesystem::remove(shots);  // gone under the run
      if (c.fails) m.fail(console::error::permission_denied, "LETFERMO.RES");
      return 0;
    });
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Status 2 takes the place of both the 0 of a normal end and the 1 of a failure.
    EXPECT_EQ(status, 2) << c.how;
    EXPECT_NE(said.find("test: cannot write " + (shots / "final.json").string()), std::string::npos) << c.how << said;
    // the program's own failure is still told
    EXPECT_EQ(said.find("test: Permesso negato (LETFERMO.RES) (errore 70") != std::string::npos, c.fails) << c.how << said;
  }
}

// The contract as outside checks meet it: the test card run as a program.
TEST(Headless, SnapshotFilesFollowTheContract) {
  TempDir dir;
  console::testing::write_file(dir / "keys", "# test card\nsnap card\nkey Enter\nsnap gfx\n");
  using console::testing::shell_word;
  // The command changes into the folder first, so the relative name "keys" is found there.
  // `shell_word` quotes the paths for the shell.
  std::string cmd = "cd " + shell_word(dir.str()) + " && TR5_DISPLAY=headless TR5_KEYS=keys TR5_SNAPSHOTS=" +
                    shell_word(dir.str()) + " " + shell_word(TR5_TESTCARD) + " 2>/dev/null";
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  // The script runs out after the second snap, so the test card is ended at its next waiting read.
  EXPECT_EQ(WEXITSTATUS(rc), 3);
  for (const char* name : {"card", "gfx", "final"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / (std::string(name) + ".json"))) << name;
    EXPECT_TRUE(std::filesystem::exists(dir / (std::string(name) + ".png"))) << name;
  }
  std::string card = read_file(dir / "card.json");
  for (const char* field : {"\"mode\": \"text80\"", "\"time\": ", "\"text\": [", "\"attr\": [", "\"cursor\": {\"row\": ",
                            "\"visible\": false", "\"border\": 0"})
    EXPECT_NE(card.find(field), std::string::npos) << field;
  EXPECT_EQ(card.find("\"pixels\""), std::string::npos);
  std::string gfx = read_file(dir / "gfx.json");
  EXPECT_NE(gfx.find("\"mode\": \"graphics\""), std::string::npos);
  auto pixels = gfx.find("\"pixels\": [");
  ASSERT_NE(pixels, std::string::npos);
  // Goes to the line after the one that opens the list and finds the quote that starts the first
  // row. The next quote ends it, and the distance less one is the row's length: 320 characters.
  auto first_row = gfx.find('"', gfx.find('\n', pixels) + 1);
  EXPECT_EQ(gfx.find('"', first_row + 1) - first_row - 1, 320u);
  // A PNG file begins with a byte that is not a letter, followed by these three.
  EXPECT_EQ(std::string(read_file(dir / "card.png"), 1, 3), "PNG");
}

TEST(Headless, AMissingSnapshotFolderIsAClearError) {
  // `popen` reads only standard output, so the error text is sent there too.
  std::string cmd = "TR5_DISPLAY=headless TR5_SNAPSHOTS=/nonexistent/dir " + console::testing::shell_word(TR5_TESTCARD) + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512] = {};
  // The read stops one byte short of the buffer, and the text is later built from `n`, so it needs
  // no closing zero.
  std::size_t n = fread(buf, 1, sizeof buf - 1, p);
  int rc = pclose(p);
  EXPECT_EQ(WEXITSTATUS(rc), 2);
  EXPECT_NE(std::string(buf, n).find("snapshot folder /nonexistent/dir does not exist"), std::string::npos);
}

namespace {

// Polls until Esc and shows how many polls it took; every `look`-th poll
// (never when 0) also reads the clock, which the display answers itself.
int polls_until_escape(console::Machine& m, int look) {
  long polls = 0;
  for (;;) {
    // Counted before the poll, so the one that brings Esc is included.
    ++polls;
    if (auto k = m.keyboard().poll(); k && k->code == 27) break;
    // The test of `look` comes first because a remainder by 0 is undefined.
    if (look && polls % look == 0) (void)m.clock().elapsed();
  }
  m.screen().print_at(1, 1, std::to_string(polls));
  return 0;
}

struct QuietPollCase {
  const char* name;
  const char* script;
  int look;
  const char* polls;  // as printed at row 1
  // Virtual seconds on the clock when the final snapshot is taken.
  double final_time;
};

// The case's name, also in the test's name: the bytes of the case would
// make another name at each run.
void PrintTo(const QuietPollCase& c, std::ostream* os) { *os << c.name; }

// Runs the one test body below with each case of the suite.
class QuietPolls : public ::testing::TestWithParam<QuietPollCase> {};

}  // namespace

TEST_P(QuietPolls, EveryPollIsOneMillisecondWhateverTheProgramLooksAt) {
  const QuietPollCase& c = GetParam();
  HeadlessProgram polls("test", [&](console::Machine& m) { return polls_until_escape(m, c.look); });
  ASSERT_EQ(polls.run(c.script), 0);
  const console::Snapshot& final = polls.snap("final");
  // Two seconds take 2000 empty polls, and poll 2001 brings Esc. With a wait of 0.0005 the first
  // empty poll already carries the clock to 0.001, so the second brings it.
  EXPECT_EQ(final.text_at(1, 1, static_cast<int>(std::strlen(c.polls))), c.polls);
  EXPECT_NEAR(final.time, c.final_time, 1e-9);
  // Only the case with a scheduled snapshot has this one.
  if (polls.has_snap("mid")) {
    EXPECT_DOUBLE_EQ(polls.snap("mid").time, 1.5);
  }
}

// Reading the clock at every poll, at every seventh or not at all must give the same count, and
// two waits of one second must add up to one of two.
INSTANTIATE_TEST_SUITE_P(
    Headless, QuietPolls,
    ::testing::Values(QuietPollCase{"never_looks", "wait 2\nkey Esc\n", 0, "2001", 2.0},
                      QuietPollCase{"looks_every_seventh_poll", "wait 2\nkey Esc\n", 7, "2001", 2.0},
                      QuietPollCase{"looks_every_poll", "wait 2\nkey Esc\n", 1, "2001", 2.0},
                      QuietPollCase{"scheduled_snapshot", "snap mid @1.5\nwait 2\nkey Esc\n", 0, "2001", 2.0},
                      QuietPollCase{"half_a_millisecond", "wait 0.0005\nkey Esc\n", 0, "2", 0.001},
                      QuietPollCase{"two_waits", "wait 1\nwait 1\nkey Esc\n", 0, "2001", 2.0}),
    [](const auto& test) { return std::string(test.param.name); });

// A snapshot that cannot be written whole (here a file size limit stands for
// a full disk) leaves the good one before it, and says so.
TEST(Headless, ASnapshotThatCannotBeWrittenLeavesTheLastGoodOneAndSaysSo) {
  TempDir dir;
  console::testing::write_file(dir / "final.json", "{\"good\": true}\n");
  console::testing::write_file(dir / "final.png", "good picture");
  // The size limit holds for a whole process, so it is set in a child and the test's own writes
  // stay free of it.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past 1000 bytes fails with an error; otherwise the signal
    // would kill the child before it could report.
    const rlimit small{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &small);
    console::Settings settings;
    console::Machine m(settings, "test");
    try {
      // The child answers by its exit status: 0 when the error names final.json, 1 when it says
      // something else, 2 when nothing was thrown. `_exit` skips the destructors, so the child
      // does not clear away the folder its parent is about to check.
      console::write_snapshot_files(m.state(), console::take_snapshot(m.state(), "final", 0), dir.str());
    } catch (const std::runtime_error& e) {
      ::_exit(std::string(e.what()).find("final.json") != std::string::npos ? 0 : 1);
    }
    ::_exit(2);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure names the file";
  EXPECT_EQ(console::testing::read_file(dir / "final.json"), "{\"good\": true}\n");
  EXPECT_EQ(console::testing::read_file(dir / "final.png"), "good picture");
  // Only the two good files remain, so the failed attempt left no partial file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "nothing left beside them";
}

// The PNG of a snapshot holds the screen as the window shows it, pixel for
// pixel, in both kinds of mode, and no file is left half written beside it.
TEST(Headless, SnapshotPictureIsTheScreen) {
  TempDir dir;
  console::Settings settings;
  console::Machine m(settings, "test");
  // Both modes write to the same name, so the second round also replaces an existing picture.
  for (console::VideoMode mode : {console::VideoMode::text80, console::VideoMode::graphics}) {
    m.screen().set_mode(mode);
    m.screen().print_at(2, 3, "Insieme di MANDELBROT");
    if (mode == console::VideoMode::graphics) m.screen().rectangle(1, 1, 199, 199, 2);
    // Done before the snapshot, the files and `render_rgb`, so that they start from the same
    // state.
    m.screen().flush_glyphs();
    const console::Snapshot snap = console::take_snapshot(m.state(), "shot", 0);
    console::write_snapshot_files(m.state(), snap, dir.str());
    int width = 0, height = 0;
    const std::vector<unsigned char> expected = console::render_rgb(m.state(), width, height);
    png_image image{};
    // libpng's simplified reading needs the structure zeroed and its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "shot.png").c_str())) << image.message;
    // Must be set between the two read calls: it asks for three bytes a pixel, as `render_rgb`
    // gives, and PNG_IMAGE_SIZE below is worked out from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> read(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(static_cast<int>(image.width), width);
    EXPECT_EQ(static_cast<int>(image.height), height);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel arrays.
    EXPECT_TRUE(read == expected);
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}
