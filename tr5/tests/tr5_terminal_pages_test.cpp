// Pages of the disk in a real terminal (tmux), as a user meets them over
// terminals of other kinds and sizes: read back with capture-pane.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/testing.h"
#include "probe_support.h"
#include "tmux_capture.h"
#include "tr5_from_outside.h"

namespace {

namespace fs = std::filesystem;
using display_tests::have_tool;
using display_tests::parse_capture;
using display_tests::read_file;
using display_tests::run_output;
using display_tests::Seen;
using display_tests::shell_word;
using display_tests::wait_until;

class Tr5TerminalPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  }
  void TearDown() override { stop(); }
  void stop() {
    if (!tmux_.running()) return;
    tmux_.end();
    // tr5 may still be writing into the folder that goes next.
    wait_until([&] { return run_output("pgrep -f -- " + shell_word("--disk " + disk().string() + "$")).empty(); });
  }
  fs::path disk() const { return dir_ / ("disk" + std::to_string(tmux_.opened())); }
  std::string tr5_command(const std::string& term) const {
    return "TERM=" + term + " " + shell_word(std::string(TR5_BIN_DIR) + "/tr5") + " --display terminal --disk " +
           shell_word(disk().string());
  }

  // tr5 alone in a pane of `cols` x `rows`, with TERM=`term`; true once the
  // menu shows. `settings`: more variables for tr5.
  bool start(const std::string& term, int cols = 80, int rows = 25, const std::string& settings = "") {
    open_server();
    tmux_.new_session(settings + " " + tr5_command(term) + " 2>" + shell_word((dir_ / "stderr").string()) + "; sleep 30",
                      cols, rows);
    return tmux_.shows("Il clinico");
  }
  // An interactive shell in the pane, with job control, that keeps no history.
  void start_shell() {
    open_server();
    tmux_.new_session("HISTFILE=/dev/null bash --norc --noprofile -i");
  }
  void open_server() {
    stop();
    tmux_.open();
    fs::create_directories(disk());
  }

  std::vector<std::vector<Seen>> cells() {
    return parse_capture(run_output(tmux_.command() + " capture-pane -e -p -N"));
  }

  console::testing::TempDir scratch_;
  fs::path dir_ = scratch_.path();
  tr5_testing::TmuxServer tmux_{dir_};
};

// Whether the cells [from, to) of row `a` look unlike the same cells of row
// `b` (rows and columns from 0): a highlight or a bar that can be seen.
// Cells tmux leaves out were cleared: blanks of the terminal's own look.
bool stands_out(const std::vector<std::vector<Seen>>& seen, std::size_t a, std::size_t b, std::size_t from,
                std::size_t to) {
  Seen cleared;
  cleared.fg = cleared.bg = {-1, -1, -1};
  auto at = [&](std::size_t r, std::size_t c) -> const Seen& {
    return r < seen.size() && c < seen[r].size() ? seen[r][c] : cleared;
  };
  for (std::size_t c = from; c < to; ++c)
    if (at(a, c).looks_like(at(b, c))) return false;
  return true;
}

// Without colours (vt100) the attributes show as the monochrome adapter
// shows them; with eight (linux) in colour: either way the menu's selected
// entry and letfermo's bars stand out from what lies beside them.
TEST_F(Tr5TerminalPages, HighlightsShowOnTerminalsWithFewOrNoColours) {
  // tmux's capture leaves out what a terminal with back-colour erase (linux)
  // cleared in a colour: the same description without it writes such rows out.
  const fs::path terminfo = dir_ / "terminfo";
  const std::string source = shell_word((dir_ / "linux.src").string());
  ASSERT_EQ(std::system(("infocmp -x linux | sed 's/\\bbce,//' > " + source + " && tic -x -o " +
                         shell_word(terminfo.string()) + " " + source)
                            .c_str()),
            0);
  for (const std::string term : {"vt100", "linux"}) {
    ASSERT_TRUE(start(term, 80, 25, "TERMINFO=" + shell_word(terminfo.string()))) << term << "\n" << tmux_.screen() << read_file(dir_ / "stderr");
    // Row 7: "Il clinico", selected; row 8 the next entry.
    std::vector<std::vector<Seen>> seen;
    EXPECT_TRUE(wait_until([&] { return stands_out(seen = cells(), 6, 7, 9, 32); })) << term << "\n" << tmux_.screen();
    if (term == "vt100") {
      EXPECT_TRUE(seen.size() > 6 && seen[6].size() > 10 && seen[6][10].reverse) << "the highlight in reverse video";
    }
    tmux_.send("Down Down Enter");
    ASSERT_TRUE(tmux_.shows("Colore o Monocromatico")) << term << "\n" << tmux_.screen();
    tmux_.send("c");
    tmux_.send("s");
    tmux_.send("Enter");
    ASSERT_TRUE(tmux_.shows("PUNTEGGIO")) << term << "\n" << tmux_.screen();
    // The bars of rows 1 and 23 over the field of rows 2-22.
    EXPECT_TRUE(wait_until([&] {
      seen = cells();
      return stands_out(seen, 0, 1, 0, 80) && stands_out(seen, 22, 21, 0, 80);
    })) << term << "\n"
        << tmux_.screen();
  }
}

// Ctrl+Z stops the job with the terminal given back to the shell; fg brings
// the screen back whole, and the disk goes on.
TEST_F(Tr5TerminalPages, CtrlZSuspendsAndFgRedraws) {
  start_shell();
  tmux_.send(shell_word(tr5_command("tmux-256color")) + " Enter");
  ASSERT_TRUE(tmux_.shows("Il clinico")) << tmux_.screen();
  tmux_.send("C-z");
  EXPECT_TRUE(wait_until([&] { return tmux_.pane("#{alternate_on}#{keypad_flag}#{keypad_cursor_flag}") == "000\n"; }))
      << tmux_.pane("#{alternate_on}#{keypad_flag}#{keypad_cursor_flag}");
  EXPECT_TRUE(tmux_.shows("Stopped")) << tmux_.screen();
  EXPECT_EQ(tmux_.screen().find("Il clinico"), std::string::npos) << "the menu is still on the screen";
  tmux_.send("fg Enter");
  EXPECT_TRUE(tmux_.shows("Il clinico")) << tmux_.screen();
  EXPECT_TRUE(tmux_.shows("Abbonamento automatico")) << tmux_.screen();
  EXPECT_EQ(tmux_.pane("#{alternate_on}"), "1\n");
  // The menu still answers: the highlight goes down to the next entry.
  tmux_.send("Down");
  std::vector<std::vector<Seen>> seen;
  EXPECT_TRUE(wait_until([&] { return stands_out(seen = cells(), 7, 8, 9, 32) && stands_out(seen, 7, 6, 9, 32); }))
      << tmux_.screen();
  tmux_.send("C-c");
  EXPECT_TRUE(wait_until([&] { return tmux_.pane("#{pane_current_command}") == "bash\n"; })) << tmux_.screen();
}

// The elemquiz title's menu is part of its picture; without images its words
// read as words at 80 x 25 and in the finer picture of a larger terminal.
TEST_F(Tr5TerminalPages, ElemquizTitleMenuReadsInCells) {
  for (const auto& [cols, rows] : {std::pair{80, 25}, std::pair{120, 40}}) {
    ASSERT_TRUE(start("tmux-256color", cols, rows)) << tmux_.screen() << read_file(dir_ / "stderr");
    tmux_.send("Down Enter");
    for (const char* word : {"Help", "Inizio", "Segnalibro", "Fine"})
      EXPECT_TRUE(tmux_.shows(word)) << cols << " x " << rows << " " << word << "\n" << tmux_.screen();
  }
}

}  // namespace
