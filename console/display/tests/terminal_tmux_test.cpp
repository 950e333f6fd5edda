// The terminal display in a real terminal: tmux at 80 x 25, read back with
// capture-pane and compared cell by cell with the headless snapshot; keys
// typed with send-keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "console/cp437.h"
#include "console/machine.h"
#include "console/snapshot.h"
#include "probe_support.h"
#include "scenes.h"
#include "terminal/terminal_cells.h"

namespace {

using namespace display_tests;
namespace fs = std::filesystem;

struct Rgb {
  int r = -1, g = -1, b = -1;
};

// The xterm palette that 256-colour terminals use.
Rgb xterm_rgb(int n) {
  static const int levels[6] = {0, 95, 135, 175, 215, 255};
  if (n >= 232) {
    const int v = 8 + 10 * (n - 232);
    return {v, v, v};
  }
  if (n >= 16) {
    n -= 16;
    return {levels[n / 36], levels[(n / 6) % 6], levels[n % 6]};
  }
  static const Rgb basic[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  return basic[n];
}

struct Seen {
  std::string ch;
  Rgb fg{229, 229, 229}, bg{0, 0, 0};
  bool blink = false;
};

// Parses capture-pane -e output: characters with SGR colour changes.
std::vector<std::vector<Seen>> parse_capture(const std::string& text) {
  std::vector<std::vector<Seen>> rows(1);
  Seen pen;
  pen.fg = {-1, -1, -1};  // default colours
  pen.bg = {-1, -1, -1};
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < text.size() && !std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
      if (j < text.size() && text[j] == 'm') {
        std::vector<int> args;
        std::string num;
        for (std::size_t k = i + 2; k <= j; ++k) {
          if (text[k] == ';' || text[k] == 'm') {
            args.push_back(num.empty() ? 0 : std::stoi(num));
            num.clear();
          } else {
            num += text[k];
          }
        }
        for (std::size_t a = 0; a < args.size(); ++a) {
          const int v = args[a];
          if (v == 0) {
            pen.fg = pen.bg = {-1, -1, -1};
            pen.blink = false;
          } else if (v == 5) {
            pen.blink = true;
          } else if (v == 25) {
            pen.blink = false;
          } else if ((v == 38 || v == 48) && a + 2 < args.size() && args[a + 1] == 5) {
            (v == 38 ? pen.fg : pen.bg) = xterm_rgb(args[a + 2]);
            a += 2;
          } else if ((v == 38 || v == 48) && a + 4 < args.size() && args[a + 1] == 2) {
            (v == 38 ? pen.fg : pen.bg) = Rgb{args[a + 2], args[a + 3], args[a + 4]};
            a += 4;
          } else if (v >= 30 && v <= 37) {
            pen.fg = xterm_rgb(v - 30);
          } else if (v >= 40 && v <= 47) {
            pen.bg = xterm_rgb(v - 40);
          } else if (v >= 90 && v <= 97) {
            pen.fg = xterm_rgb(v - 90 + 8);
          } else if (v >= 100 && v <= 107) {
            pen.bg = xterm_rgb(v - 100 + 8);
          } else if (v == 39) {
            pen.fg = {-1, -1, -1};
          } else if (v == 49) {
            pen.bg = {-1, -1, -1};
          }
        }
      }
      i = j + 1;
      continue;
    }
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    Seen cell = pen;
    cell.ch = text.substr(i, static_cast<std::size_t>(len));
    rows.back().push_back(cell);
    i += static_cast<std::size_t>(len);
  }
  return rows;
}

bool close_to(Rgb seen, console::Rgb want) {
  // 256-colour terminals show the nearest colour of their palette.
  return std::abs(seen.r - want.r) <= 30 && std::abs(seen.g - want.g) <= 30 && std::abs(seen.b - want.b) <= 30;
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  }
  void TearDown() override {
    if (!socket_.empty()) std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bool start(const std::string& scene, int cols = 80, int rows = 25, const std::string& term = "tmux-256color") {
    // A server and a folder of its own each time: a server just killed may
    // still be going, and its probe still writing.
    static int servers = 0;
    socket_ = "tr5test" + std::to_string(getpid()) + "_" + std::to_string(++servers);
    std::filesystem::remove_all(dir_);
    dir_ = fresh_dir("tmux" + std::to_string(servers));
    const std::string command = "TERM=" + term + " " + std::string(TR5_DISPLAY_PROBE) + " terminal " + scene + " " +
                                dir_.string() + "; echo status $? > " + (dir_ / "status").string();
    const std::string tmux = "tmux -L " + socket_ + " -f /dev/null";
    std::system((tmux + " new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                 " -e TERM=tmux-256color 'sleep 0.2; " + command + "; sleep 30'")
                    .c_str());
    std::system((tmux + " set -g default-terminal tmux-256color >/dev/null 2>&1").c_str());
    return wait_for_file(dir_ / "ready", 10, dir_ / "status");
  }
  std::string capture() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return run_output("tmux -L " + socket_ + " capture-pane -e -p -N");
  }
  void send(const std::string& keys) {
    std::system(("tmux -L " + socket_ + " send-keys " + keys).c_str());
  }

  std::string socket_;
  fs::path dir_;
};

TEST_F(TmuxTest, TextScreenMatchesTheSnapshotCellByCell) {
  ASSERT_TRUE(start("text")) << read_text(dir_ / "unavailable");
  const auto rows = parse_capture(capture());
  console::Settings s;
  console::Machine m(s, "t");
  draw_scene(m, "text");
  const console::Snapshot snap = console::take_snapshot(m.state(), "x", 0);
  ASSERT_GE(rows.size(), 25u);
  int mismatches = 0;
  for (int r = 1; r <= 25; ++r) {
    ASSERT_GE(rows[r - 1].size(), 80u) << "row " << r;
    for (int c = 1; c <= 80; ++c) {
      const Seen& cell = rows[r - 1][c - 1];
      const int attr = snap.attr_at(r, c);
      std::string want = snap.char_at(r, c);
      if (want == "\u00A0") want = " ";  // tmux shows the no-break space as a blank
      const bool ok = (cell.ch == want || (want == " " && cell.ch == "\u00A0")) &&
                      close_to(cell.fg, console::cga_colour(attr & 15)) &&
                      close_to(cell.bg, console::cga_colour((attr >> 4) & 7)) && cell.blink == ((attr & 0x80) != 0);
      if (!ok && ++mismatches <= 10)
        ADD_FAILURE() << "cell " << r << "," << c << ": '" << cell.ch << "' want '" << want << "' fg " << cell.fg.r
                      << "," << cell.fg.g << "," << cell.fg.b << " bg " << cell.bg.r << "," << cell.bg.g << ","
                      << cell.bg.b << " blink " << cell.blink << " attr " << attr;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The graphics screen fills what the terminal offers, whole: in tmux the
// cells are those composed for its size, top to bottom.
TEST_F(TmuxTest, GraphicsScreenIsWholeAtEverySize) {
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{200, 60}}) {
    TearDown();
    ASSERT_TRUE(start("graphics", cols, rows)) << read_text(dir_ / "unavailable");
    const auto seen = parse_capture(capture());
    console::Settings s;
    console::Machine m(s, "t");
    draw_scene(m, "graphics");
    const console::terminal::TermScreen want = console::terminal::compose(m.state(), cols, rows);
    ASSERT_GE(seen.size(), static_cast<std::size_t>(rows));
    int mismatches = 0;
    for (int r = 0; r < rows; ++r) {
      ASSERT_GE(seen[static_cast<std::size_t>(r)].size(), static_cast<std::size_t>(cols)) << "row " << r;
      for (int c = 0; c < cols; ++c) {
        const Seen& cell = seen[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        const auto& w = want.at(r, c);
        std::string ch;
        console::cp437::append_utf8(ch, w.ch);
        const bool ok = cell.ch == ch && (w.ch == U' ' || close_to(cell.fg, console::cga_colour(w.fg))) &&
                        close_to(cell.bg, console::cga_colour(w.bg));
        if (!ok && ++mismatches <= 5)
          ADD_FAILURE() << cols << " x " << rows << " cell " << r << "," << c << ": '" << cell.ch << "' want '" << ch
                        << "'";
      }
    }
    EXPECT_EQ(mismatches, 0) << cols << " x " << rows;
  }
}

TEST_F(TmuxTest, KeysArriveAsBiosCodes) {
  ASSERT_TRUE(start("text")) << read_text(dir_ / "unavailable");
  // One key at a time, so Esc is seen alone and not as an Alt prefix.
  const char* keys[] = {"a",    "Z",  "Enter", "Up",   "Down", "Left", "Right", "Home", "End", "PPage",
                        "NPage", "IC", "DC",   "F1",   "F10",  "M-F10", "BSpace", "Tab", "è",   "°"};
  for (const char* k : keys) {
    send(std::string("'") + k + "'");
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
  }
  send("Escape");
  const std::string got = wait_for_keys(dir_, 21, 5);
  EXPECT_EQ(got,
            "97 0\n90 0\n13 0\n0 72\n0 80\n0 75\n0 77\n0 71\n0 79\n0 73\n0 81\n0 82\n0 83\n0 59\n0 68\n0 113\n8 0\n"
            "9 0\n138 0\n248 0\n27 0\n");
}

// A paste comes in one piece; the 15-key buffer must not swallow its end
// (a codice fiscale alone has 16 characters).
TEST_F(TmuxTest, PastedTextArrivesWhole) {
  ASSERT_TRUE(start("text")) << read_text(dir_ / "unavailable");
  const std::string text = "RSSMRA80A01L219X e ancora qualche parola";
  send("-l '" + text + "'");
  const std::string got = wait_for_keys(dir_, static_cast<int>(text.size()), 5);
  std::string want;
  for (char c : text) want += std::to_string(static_cast<int>(c)) + " 0\n";
  EXPECT_EQ(got, want);
}

// Too small a terminal says so; keys typed meanwhile wait until the screen
// is in view again, and a resize brings it back.
TEST_F(TmuxTest, SmallTerminalShowsAMessageHoldsKeysAndResizeRedraws) {
  ASSERT_TRUE(start("text", 60, 20)) << read_text(dir_ / "unavailable");
  EXPECT_NE(capture().find("at least 80 \u00D7 24"), std::string::npos);
  send("x y");
  EXPECT_NE(capture().find("(it has 60 \u00D7 20)"), std::string::npos);
  EXPECT_EQ(read_text(dir_ / "keys.txt"), "");
  std::system(("tmux -L " + socket_ + " resize-window -x 80 -y 25 >/dev/null 2>&1").c_str());
  EXPECT_EQ(wait_for_keys(dir_, 2, 5), "120 0\n121 0\n");
  const std::string after = capture();
  EXPECT_EQ(after.find("80 \u00D7 24"), std::string::npos);
  EXPECT_NE(after.find("TR 5 prova dello schermo"), std::string::npos);
}

// The usual terminal window, 80 x 24: the screen's rows 1-24, and a word
// on the last row, for a moment, that row 25 is out of view.
TEST_F(TmuxTest, TwentyFourRowsShowTheScreenAndSaySoOnce) {
  ASSERT_TRUE(start("text", 80, 24)) << read_text(dir_ / "unavailable");
  const std::string screen = capture();
  EXPECT_EQ(screen.find("at least"), std::string::npos);
  EXPECT_NE(screen.find("TR 5 prova dello schermo"), std::string::npos);
  EXPECT_NE(screen.find("Row 25 of the screen is hidden"), std::string::npos);
  EXPECT_EQ(screen.find("ultima riga"), std::string::npos);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string later;
  do later = capture();
  while (later.find("Row 25") != std::string::npos && std::chrono::steady_clock::now() < until);
  EXPECT_EQ(later.find("Row 25"), std::string::npos);
  EXPECT_NE(later.find("TR 5 prova dello schermo"), std::string::npos);
}

// A terminal that cannot move the cursor gets a clear word, not a screen
// run together as one line of text.
TEST_F(TmuxTest, TerminalsThatCannotMoveTheCursorAreRefused) {
  struct Case {
    std::string term, says;
  };
  for (const Case& c : {Case{"dumb", "TERM=dumb cannot"}, Case{"no-such-terminal", "does not know this terminal"}}) {
    TearDown();
    EXPECT_FALSE(start("text", 80, 25, c.term));
    ASSERT_TRUE(wait_for_file(dir_ / "status", 10)) << c.term;
    EXPECT_EQ(read_text(dir_ / "status"), "status 4\n") << c.term;
    EXPECT_NE(read_text(dir_ / "unavailable").find(c.says), std::string::npos) << read_text(dir_ / "unavailable");
    // Nothing of the screen was written to the terminal.
    EXPECT_EQ(capture().find("TR 5 prova"), std::string::npos) << c.term;
  }
}

TEST_F(TmuxTest, TerminalIsRestoredAfterCtrlC) {
  ASSERT_TRUE(start("text")) << read_text(dir_ / "unavailable");
  send("C-c");
  ASSERT_TRUE(wait_for_file(dir_ / "ended", 5));
  EXPECT_EQ(read_text(dir_ / "ended"), "off\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Back on the normal screen, with echo and line mode: typed text shows.
  const std::string pane = run_output("tmux -L " + socket_ + " display -p '#{alternate_on}'");
  EXPECT_EQ(pane, "0\n");
}

// A crash, and a process's own handler that ends it at once: the normal
// screen comes back, with the keypad out of application mode.
TEST_F(TmuxTest, TerminalIsRestoredAfterACrashOrAnEmergencyEnd) {
  for (const int sig : {SIGSEGV, SIGUSR1}) {
    TearDown();
    ASSERT_TRUE(start("text")) << read_text(dir_ / "unavailable");
    const int pid = std::stoi(read_text(dir_ / "pid"));
    ASSERT_GT(pid, 1);
    // The keypad is in application mode while the display runs.
    const std::string modes =
        "tmux -L " + socket_ + " display -p '#{alternate_on} #{keypad_flag} #{keypad_cursor_flag}'";
    EXPECT_EQ(wait_for_output(modes, "1 1 1\n", 5), "1 1 1\n");
    kill(pid, sig);
    EXPECT_EQ(wait_for_output(modes, "0 0 0\n", 5), "0 0 0\n") << "signal " << sig;
  }
}

}  // namespace
