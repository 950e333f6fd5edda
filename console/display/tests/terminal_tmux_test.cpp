// The terminal display in a real terminal: tmux at 80 x 25, read back with
// capture-pane and compared cell by cell with the headless snapshot; keys
// typed with send-keys.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <sstream>
#include <vector>

#include "console/cp437.h"
#include "console/machine.h"
#include "console/snapshot.h"
#include "console/testing.h"
#include "probe_support.h"
#include "scenes.h"
#include "tmux_capture.h"
#include "terminal/terminal_cells.h"

namespace {

using namespace display_tests;
namespace fs = std::filesystem;

bool close_to(SeenRgb seen, console::Rgb want) {
  // 256-colour terminals show the nearest colour of their palette.
  return std::abs(seen.r - want.r) <= 30 && std::abs(seen.g - want.g) <= 30 && std::abs(seen.b - want.b) <= 30;
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  }
  void TearDown() override { stop(); }

  // Ends tmux, and waits for the probe, which may still be writing into
  // the folder that goes next.
  void stop() {
    if (!scratch_) return;
    tmux("kill-server");
    if (probe_pid_ > 0) wait_until([&] { return process_gone(probe_pid_); });
    probe_pid_ = -1;
  }
  // Runs the probe in a detached tmux of that size, a server and a folder
  // of its own each time; its pane stays when it ends, so the terminal it
  // left can be looked at.
  // `settings`: machine settings for the probe ("TR5_TERMINAL_CELLS=sextant").
  // `bytes`: every byte the probe writes is kept in the folder's file "bytes".
  bool start(const std::string& scene, int cols = 80, int rows = 25, const std::string& term = "tmux-256color",
             const std::string& settings = "", bool bytes = false) {
    stop();
    scratch_ = std::make_unique<console::testing::TempDir>();
    dir_ = scratch_->path();
    std::string command = "TERM=" + term + " " + settings + " " + shell_word(TR5_DISPLAY_PROBE) + " terminal " + scene +
                          " " + shell_word(dir_.string()) + "; " + shell_put_whole("status $?", dir_ / "status");
    // The probe waits for the pipe to be in place, so nothing it writes is missed.
    const fs::path gate = dir_ / "gate";
    if (bytes) {
      mkfifo(gate.c_str(), 0600);
      command = "read go < " + shell_word(gate.string()) + "; " + command;
    }
    tmux("start-server \\; set -g remain-on-exit on \\; set -g default-terminal tmux-256color \\; new-session -d -x " +
         std::to_string(cols) + " -y " + std::to_string(rows) + " -e TERM=tmux-256color " + shell_word(command));
    if (bytes) {
      tmux("pipe-pane -O " + shell_word("cat > " + shell_word((dir_ / "bytes").string())));
      int fd = -1;
      wait_until([&] { return (fd = open(gate.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
      if (fd < 0) return false;
      const bool opened = write(fd, "\n", 1) == 1;
      close(fd);
      if (!opened) return false;
    }
    if (!wait_for_file(dir_ / "ready", dir_ / "status")) return false;
    probe_pid_ = std::stoi(read_file(dir_ / "pid"));
    return true;
  }
  std::string tmux_command(const std::string& args) const {
    return tmux_on(dir_ / "tmux") + " " + args + " 2>/dev/null";
  }
  std::string tmux(const std::string& args) { return run_output(tmux_command(args)); }
  std::string capture() { return tmux("capture-pane -e -p -N"); }
  // The pane once it shows `part`.
  std::string capture_showing(const std::string& part) {
    std::string pane;
    wait_until([&] { return (pane = capture()).find(part) != std::string::npos; });
    return pane;
  }
  void send(const std::string& keys) { tmux("send-keys " + keys); }
  // Waits for the probe to have ended and its terminal to be back on the
  // normal screen; says whether it is.
  bool back_on_the_normal_screen() {
    return wait_until([&] { return tmux("display -p '#{pane_dead}#{alternate_on}'") == "10\n"; });
  }

  std::unique_ptr<console::testing::TempDir> scratch_;
  fs::path dir_;
  int probe_pid_ = -1;
};

// The cells of the pane that differ from `want` (row and column from 0),
// once none do or the wait is over.
template <class Capture, class Want>
std::vector<std::string> differences_once_drawn(Capture capture, int cols, int rows, Want want) {
  std::vector<std::string> wrong;
  wait_until([&] {
    wrong.clear();
    const auto seen = parse_capture(capture());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const bool there = static_cast<std::size_t>(r) < seen.size() &&
                           static_cast<std::size_t>(c) < seen[static_cast<std::size_t>(r)].size();
        const std::string why =
            there ? want(seen[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], r, c) : "not shown";
        if (!why.empty()) wrong.push_back("cell " + std::to_string(r + 1) + "," + std::to_string(c + 1) + ": " + why);
      }
    return wrong.empty();
  });
  return wrong;
}

void report(const std::vector<std::string>& wrong, const std::string& where) {
  EXPECT_EQ(wrong.size(), 0u) << where;
  for (std::size_t i = 0; i < wrong.size() && i < 10; ++i) ADD_FAILURE() << where << " " << wrong[i];
}

TEST_F(TmuxTest, TextScreenMatchesTheSnapshotCellByCell) {
  ASSERT_TRUE(start("text")) << read_file(dir_ / "unavailable");
  console::Settings s;
  console::Machine m(s, "t");
  draw_scene(m, "text");
  const console::Snapshot snap = console::take_snapshot(m.state(), "x", 0);
  auto cell_wrong = [&](const Seen& cell, int r, int c) -> std::string {
    const int attr = snap.attr_at(r + 1, c + 1);
    std::string want = snap.char_at(r + 1, c + 1);
    if (want == "\u00A0") want = " ";  // tmux shows the no-break space as a blank
    const bool ok = (cell.ch == want || (want == " " && cell.ch == "\u00A0")) &&
                    close_to(cell.fg, console::cga_colour(attr & 15)) &&
                    close_to(cell.bg, console::cga_colour((attr >> 4) & 7)) && cell.blink == ((attr & 0x80) != 0);
    if (ok) return {};
    std::ostringstream why;
    why << "'" << cell.ch << "' want '" << want << "' fg " << cell.fg.r << "," << cell.fg.g << "," << cell.fg.b
        << " bg " << cell.bg.r << "," << cell.bg.g << "," << cell.bg.b << " blink " << cell.blink << " attr " << attr;
    return why.str();
  };
  report(differences_once_drawn([this] { return capture(); }, 80, 25, cell_wrong), "80 x 25");
}

// The graphics screen fills what the terminal offers, whole: in tmux the
// cells are those composed for its size, top to bottom, in the characters
// the machine setting asks for (quadrants when left to tmux).
TEST_F(TmuxTest, GraphicsScreenIsWholeAtEverySize) {
  struct Case {
    int cols, rows;
    std::string cells;
    console::terminal::CellSymbols symbols;
  };
  using console::terminal::CellSymbols;
  for (const Case& k : {Case{80, 24, "", CellSymbols::quadrant}, Case{80, 25, "", CellSymbols::quadrant},
                        Case{120, 40, "", CellSymbols::quadrant}, Case{200, 60, "auto", CellSymbols::quadrant},
                        Case{80, 25, "sextant", CellSymbols::sextant}, Case{200, 60, "braille", CellSymbols::braille}}) {
    ASSERT_TRUE(start("graphics", k.cols, k.rows, "tmux-256color", "TR5_TERMINAL_CELLS=" + k.cells))
        << read_file(dir_ / "unavailable");
    console::Settings s;
    console::Machine m(s, "t");
    draw_scene(m, "graphics");
    const console::terminal::TermScreen want = console::terminal::compose(m.state(), k.cols, k.rows, k.symbols);
    auto cell_wrong = [&](const Seen& cell, int r, int c) -> std::string {
      const auto& w = want.at(r, c);
      std::string ch;
      console::cp437::append_utf8(ch, w.ch);
      const bool ok = cell.ch == ch && (w.ch == U' ' || close_to(cell.fg, console::cga_colour(w.fg))) &&
                      close_to(cell.bg, console::cga_colour(w.bg));
      return ok ? std::string() : "'" + cell.ch + "' want '" + ch + "'";
    };
    report(differences_once_drawn([this] { return capture(); }, k.cols, k.rows, cell_wrong),
           std::to_string(k.cols) + " x " + std::to_string(k.rows) + " " + k.cells);
  }
}

// The cursor takes the screen's shape from the first picture on, whatever
// the terminal's own (a block in kitty and plain xterm).
TEST_F(TmuxTest, CursorShapeIsSetAtStart) {
  for (const auto& [scene, shape] : {std::pair{"underline", "\033[3 q"}, std::pair{"cursor", "\033[1 q"}}) {
    ASSERT_TRUE(start(scene, 80, 25, "tmux-256color", "", true)) << read_file(dir_ / "unavailable");
    std::string sent;
    // the binding is copied: clang 14 cannot capture one
    wait_until([&, shape = shape] { return (sent = read_file(dir_ / "bytes")).find(shape) != std::string::npos; });
    EXPECT_NE(sent.find(shape), std::string::npos) << scene;
  }
}

TEST_F(TmuxTest, KeysArriveAsBiosCodes) {
  ASSERT_TRUE(start("text")) << read_file(dir_ / "unavailable");
  // One key at a time, each sent once the last has arrived, so Esc is seen
  // alone and not as an Alt prefix.
  const char* keys[] = {"a",    "Z",  "Enter", "Up",   "Down", "Left", "Right", "Home", "End", "PPage",
                        "NPage", "IC", "DC",   "F1",   "F10",  "M-F10", "BSpace", "Tab", "è",   "°", "Escape"};
  int sent = 0;
  for (const char* k : keys) {
    send(std::string("'") + k + "'");
    wait_for_keys(dir_, ++sent);
  }
  EXPECT_EQ(wait_for_keys(dir_, sent),
            "97 0\n90 0\n13 0\n0 72\n0 80\n0 75\n0 77\n0 71\n0 79\n0 73\n0 81\n0 82\n0 83\n0 59\n0 68\n0 113\n8 0\n"
            "9 0\n138 0\n248 0\n27 0\n");
}

// A paste comes in one piece; the 15-key buffer must not swallow its end
// (a codice fiscale alone has 16 characters).
TEST_F(TmuxTest, PastedTextArrivesWhole) {
  ASSERT_TRUE(start("text")) << read_file(dir_ / "unavailable");
  const std::string text = "RSSMRA80A01L219X e ancora qualche parola";
  send("-l '" + text + "'");
  const std::string got = wait_for_keys(dir_, static_cast<int>(text.size()));
  std::string want;
  for (char c : text) want += std::to_string(static_cast<int>(c)) + " 0\n";
  EXPECT_EQ(got, want);
}

// A terminal that answers the start-up questions after their wait: the
// answers are not typed keys, what is typed after them is.
TEST_F(TmuxTest, LateAnswersOfTheTerminalAreNotKeys) {
  ASSERT_TRUE(start("text")) << read_file(dir_ / "unavailable");
  auto hex = [](const std::string& bytes) {
    std::string out;
    char two[4];
    for (unsigned char b : bytes) {
      std::snprintf(two, sizeof two, " %02x", b);
      out += two;
    }
    return out;
  };
  send("-H" + hex("\033_Gi=31;OK\033\\\033[6;13;6t\033[?63;1;2;4;6;9;15;22c"));
  send("a");
  EXPECT_EQ(wait_for_keys(dir_, 1), "97 0\n");
  send("-H" + hex("\033[?62;4c"));
  send("b");
  EXPECT_EQ(wait_for_keys(dir_, 2), "97 0\n98 0\n");
}

// Too small a terminal says so; keys typed meanwhile wait until the screen
// is in view again, and a resize brings it back.
TEST_F(TmuxTest, SmallTerminalShowsAMessageHoldsKeysAndResizeRedraws) {
  ASSERT_TRUE(start("text", 60, 20)) << read_file(dir_ / "unavailable");
  EXPECT_NE(capture_showing("at least 80 \u00D7 24").find("at least 80 \u00D7 24"), std::string::npos);
  send("x y");
  EXPECT_NE(capture_showing("(it has 60 \u00D7 20)").find("(it has 60 \u00D7 20)"), std::string::npos);
  EXPECT_EQ(read_file(dir_ / "keys.txt"), "");
  tmux("resize-window -x 80 -y 25");
  EXPECT_EQ(wait_for_keys(dir_, 2), "120 0\n121 0\n");
  std::string after;
  wait_until([&] {
    after = capture();
    return after.find("80 \u00D7 24") == std::string::npos && after.find("fine riga") != std::string::npos;
  });
  EXPECT_EQ(after.find("80 \u00D7 24"), std::string::npos) << after;
  EXPECT_NE(after.find("TR 5 prova dello schermo"), std::string::npos) << after;
}

// The usual terminal window, 80 x 24: the screen's rows 1-24, and a word
// on the last row, for a moment, that row 25 is out of view.
TEST_F(TmuxTest, TwentyFourRowsShowTheScreenAndSaySoOnce) {
  ASSERT_TRUE(start("text", 80, 24)) << read_file(dir_ / "unavailable");
  const std::string screen = capture_showing("Row 25 of the screen is hidden");
  EXPECT_EQ(screen.find("at least"), std::string::npos);
  EXPECT_NE(screen.find("TR 5 prova dello schermo"), std::string::npos);
  EXPECT_NE(screen.find("Row 25 of the screen is hidden"), std::string::npos);
  EXPECT_EQ(screen.find("ultima riga"), std::string::npos);
  std::string later;
  wait_until([&] { return (later = capture()).find("Row 25") == std::string::npos; });
  EXPECT_EQ(later.find("Row 25"), std::string::npos);
  EXPECT_NE(later.find("TR 5 prova dello schermo"), std::string::npos);
}

// A terminal that cannot move the cursor gets a clear word, not a screen
// run together as one line of text.
TEST_F(TmuxTest, TerminalsThatCannotMoveTheCursorAreRefused) {
  struct Case {
    std::string term, says, what_to_do;
  };
  for (const Case& c : {Case{"dumb", "TERM=dumb cannot", "with TERM naming it"},
                        Case{"no-such-terminal", "does not know this terminal", "set TERM to a name this system knows"}}) {
    EXPECT_FALSE(start("text", 80, 25, c.term));
    ASSERT_TRUE(wait_for_file(dir_ / "status")) << c.term;
    EXPECT_EQ(read_file(dir_ / "status"), "status 4\n") << c.term;
    EXPECT_NE(read_file(dir_ / "unavailable").find(c.says), std::string::npos) << read_file(dir_ / "unavailable");
    EXPECT_NE(read_file(dir_ / "unavailable").find(c.what_to_do), std::string::npos) << read_file(dir_ / "unavailable");
    EXPECT_EQ(read_file(dir_ / "unavailable").find("headless"), std::string::npos) << "no script is meant here";
    // Nothing of the screen was written to the terminal.
    EXPECT_EQ(capture().find("TR 5 prova"), std::string::npos) << c.term;
  }
}

TEST_F(TmuxTest, TerminalIsRestoredAfterCtrlC) {
  ASSERT_TRUE(start("text")) << read_file(dir_ / "unavailable");
  send("C-c");
  ASSERT_TRUE(wait_for_file(dir_ / "ended"));
  EXPECT_EQ(read_file(dir_ / "ended"), "off\n");
  // Back on the normal screen, with echo and line mode: typed text shows.
  EXPECT_TRUE(back_on_the_normal_screen());
}

// A crash, and a process's own handler that ends it at once: the normal
// screen comes back, with the keypad out of application mode.
TEST_F(TmuxTest, TerminalIsRestoredAfterACrashOrAnEmergencyEnd) {
  for (const int sig : {SIGSEGV, SIGUSR1}) {
    ASSERT_TRUE(start("text")) << read_file(dir_ / "unavailable");
    ASSERT_GT(probe_pid_, 1);
    // The keypad is in application mode while the display runs.
    const std::string modes = tmux_command("display -p '#{alternate_on} #{keypad_flag} #{keypad_cursor_flag}'");
    EXPECT_EQ(wait_for_output(modes, "1 1 1\n"), "1 1 1\n");
    kill(probe_pid_, sig);
    EXPECT_TRUE(back_on_the_normal_screen()) << "signal " << sig;
    EXPECT_EQ(wait_for_output(modes, "0 0 0\n"), "0 0 0\n") << "signal " << sig;
  }
}

}  // namespace
