// The terminal's bytes read by curses from a pipe and turned into keys as
// the terminal display reads them: answers to the start-up questions that
// come late are no keys.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "terminal/terminal_keys.h"

#include <curses.h>
#undef timeout

namespace {

using namespace console::terminal;

// curses on a pipe, for an xterm: each case's bytes are all in the pipe
// before curses reads, as when a terminal writes an answer at once.
class PipeTerminal {
 public:
  PipeTerminal() {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    input_ = fds[1];
    in_ = fdopen(fds[0], "r");
    out_ = std::fopen("/dev/null", "w");
    screen_ = newterm("xterm-256color", out_, in_);
    if (!screen_) return;
    set_term(screen_);
    raw();
    noecho();
    keypad(stdscr, TRUE);
    set_escdelay(0);
    wtimeout(stdscr, 0);
  }
  ~PipeTerminal() {
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (input_ >= 0) close(input_);
  }
  bool ready() const { return screen_ != nullptr; }

  // The keys the bytes give, "code:scan " each; with `startup`, as the
  // display reads them after its start-up wait read what that holds.
  std::string keys(const std::string& bytes, StartupInput* startup = nullptr) {
    if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return "(not written)";
    std::string out;
    auto read_now = [] {
      wint_t ch = 0;
      const int result = wget_wch(stdscr, &ch);
      return TerminalRead{result, static_cast<std::uint32_t>(ch)};
    };
    for (TerminalRead r = read_now(); r.result != ERR; r = read_now())
      if (!startup || !startup->swallows(r))
        keys_of_read(r, read_now, [&](const TerminalKey& k) {
        if (k.kind == TerminalKey::Kind::key) out += std::to_string(k.key.code) + ":" + std::to_string(k.key.scan) + " ";
      });
    return out;
  }

 private:
  int input_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  SCREEN* screen_ = nullptr;
};

TEST(TerminalKeys, LateAnswersToTheStartUpQuestionsAreNoKeys) {
  PipeTerminal t;
  ASSERT_TRUE(t.ready());
  const struct {
    const char* what;
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"device attributes of xterm -ti vt340", "\033[?63;1;2;4;6;9;15;22c", ""},
      {"device attributes, then a key", "\033[?64;1;2;6;9;15;16;17;18;21;22;28ca", "97:0 "},
      {"cell size", "\033[6;13;6t", ""},
      {"kitty: images", "\033_Gi=31;OK\033\\", ""},
      {"kitty: an error", "\033_Gi=31;ENOENT:no such file\033\\x", "120:0 "},
      {"every answer at once", "\033_Gi=31;OK\033\\\033[6;17;9t\033[?62;4c", ""},
      {"a key before them", "b\033[6;17;9t\033[?62c", "98:0 "},
      // Not answers: keys as before.
      {"an arrow", "\033OA", "0:72 "},
      {"Alt+F10", "\033\033[21~", "0:113 "},
      {"Esc and letters", "\033[5x", "27:0 91:0 53:0 120:0 "},
      {"an answer cut short", "\033[?6", "27:0 91:0 63:0 54:0 "},
      {"Esc and an underscore", "\033_a", "27:0 95:0 97:0 "},
      {"a broken kitty reply", "\033_Gx\033a", "27:0 95:0 71:0 120:0 27:0 97:0 "},
      {"a size that is not the cell's", "\033[4;400;600t", "27:0 91:0 52:0 59:0 52:0 48:0 48:0 59:0 54:0 48:0 48:0 116:0 "},
  };
  for (const auto& c : cases) EXPECT_EQ(t.keys(c.bytes), c.keys) << c.what;
}

// What the start-up wait read: the answers, keys typed meanwhile, and an
// answer it cut short, whose rest comes later in the terminal's input.
TEST(TerminalKeys, AnAnswerSplitAcrossTheStartUpWaitIsDroppedWholeAndTypedKeysArrive) {
  PipeTerminal t;
  ASSERT_TRUE(t.ready());
  const struct {
    const char* what;
    std::string during_wait, after_wait;
    std::string keys;
  } cases[] = {
      {"device attributes split", "\033[?62;", "4cm", "109:0 "},
      {"split after its Esc", "\033", "[?1;2cm", "109:0 "},
      {"kitty reply split", "\033_Gi=31;O", "K\033\\m", "109:0 "},
      {"cell size split, the attributes whole later", "\033[6;1", "7;9t\033[?62cm", "109:0 "},
      {"keys typed during the wait", "ab\033[6;17;9t\033OA\033[?62;4c", "m", "97:0 98:0 0:72 109:0 "},
      {"keys typed during the wait, then the rest of an answer", "ab\033[6;17;9t\033OA\033[?62;", "4cm",
       "97:0 98:0 0:72 109:0 "},
      {"not an answer after all", "è\033[?62;", "x", "138:0 120:0 "},
      {"a broken character typed", "\xc3(", "", "40:0 "},
      {"a typed Esc", "\033x", "", "27:0 120:0 "},
      {"an Esc typed after the answers", "\033[?62c\033", "", "27:0 "},
  };
  for (const auto& c : cases) {
    StartupInput startup(c.during_wait);
    std::string keys;
    for (const TerminalKey& k : startup.typed_keys())
      if (k.kind == TerminalKey::Kind::key) keys += std::to_string(k.key.code) + ":" + std::to_string(k.key.scan) + " ";
    EXPECT_EQ(keys + t.keys(c.after_wait, &startup), c.keys) << c.what;
  }
}

}  // namespace
