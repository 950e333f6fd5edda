// What the terminal display sends for each plotfrac cursor move, and how
// long it takes to make: the cells (curses on a pseudo terminal, as the
// monitor draws them), a sixel picture and a kitty picture, each the whole
// picture every move (as it was) and only what changed (as it is); sixel
// changes as xterm and mlterm get them (the registers kept from the whole
// picture) and as other terminals do (each image complete). Prints bytes
// and microseconds per move; the target is the changed pictures within
// 3 x the cells' bytes.
#include <fcntl.h>
#include <pty.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/harness.h"
#include "plotfrac.h"
#include "terminal/terminal_cells.h"
#include "terminal/terminal_image.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
// curses defines these as macros; they clash with ordinary names.
#undef timeout
#undef border

namespace {

using namespace console;
using namespace console::terminal;
using Steady = std::chrono::steady_clock;

// plotfrac's overview with the cursor moved `moves` times, right then down.
std::unique_ptr<testing::HeadlessProgram> after_moves(int moves) {
  auto run = std::make_unique<testing::HeadlessProgram>("plotfrac", plotfrac::run);
  run->disk().install_shipped("GRAFICO");
  std::string script = "key Down\nkey Enter\n";
  for (int i = 0; i < moves; ++i) script += i % 2 ? "key Down\n" : "key Right\n";
  run->run(script);
  return run;
}

// Curses drawing changed cells onto a pseudo terminal whose other end counts.
class CellsTerminal {
 public:
  CellsTerminal(int cols, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    openpty(&master_, &slave_, nullptr, nullptr, &size);
    reader_ = std::thread([this] {
      char buf[65536];
      pollfd p{master_, POLLIN, 0};
      while (!done_) {
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) bytes_ += static_cast<std::size_t>(n);
      }
    });
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    screen_ = newterm("xterm-256color", out_, in_);
    set_term(screen_);
    start_color();
    curs_set(0);
  }
  ~CellsTerminal() {
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
    settle();
    done_ = true;
    reader_.join();
    close(master_);
    close(slave_);
  }
  // The bytes curses sends to show `t` over what it showed last.
  std::size_t draw(const TermScreen& t) {
    settle();
    const std::size_t before = bytes_;
    for (int r = 0; r < t.rows; ++r)
      for (int c = 0; c < t.cols; ++c) {
        const TermCell& cell = t.at(r, c);
        if (!last_.cells.empty() && cell == last_.at(r, c)) continue;
        wchar_t text[2] = {static_cast<wchar_t>(cell.ch), 0};
        int pair = pair_for(cell.fg, cell.bg);
        cchar_t cc;
        setcchar(&cc, text, A_NORMAL, 0, &pair);
        mvwadd_wch(stdscr, r, c, &cc);
      }
    wrefresh(stdscr);
    last_ = t;
    settle();
    return bytes_ - before;
  }

 private:
  int pair_for(int fg, int bg) {
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    auto colour = [](int c) { return ansi[c & 7] + (c & 8); };
    const int key = fg * 16 + bg;
    auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    const int id = static_cast<int>(pairs_.size()) + 1;
    init_extended_pair(id, colour(fg), colour(bg));
    return pairs_[key] = id;
  }
  // Waits until the reader has taken all that was written.
  void settle() {
    std::fflush(out_);
    for (int quiet = 0; quiet < 3;) {
      const std::size_t seen = bytes_;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      quiet = bytes_ == seen ? quiet + 1 : 0;
    }
  }

  int master_ = -1, slave_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::thread reader_;
  std::atomic<bool> done_{false};
  std::atomic<std::size_t> bytes_{0};
  TermScreen last_;
  std::map<int, int> pairs_;
};

// What a writer sent for a state, and how long it took.
struct Sent {
  std::string bytes;
  Steady::duration time;
};
Sent timed_update(ImageWriter& writer, const MachineState& s, const CellRect& cells) {
  const auto start = Steady::now();
  std::string bytes = writer.update(s, cells);
  return {std::move(bytes), Steady::now() - start};
}

struct Figures {
  std::vector<std::size_t> bytes;
  std::vector<double> micros;
  void add(std::size_t b, Steady::duration d) {
    bytes.push_back(b);
    micros.push_back(std::chrono::duration<double, std::micro>(d).count());
  }
  void add(const Sent& sent) { add(sent.bytes.size(), sent.time); }
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  double median_bytes() const { return median(std::vector<double>(bytes.begin(), bytes.end())); }
  double max_bytes() const { return bytes.empty() ? 0 : static_cast<double>(*std::max_element(bytes.begin(), bytes.end())); }
  double median_micros() const { return median(micros); }
};

}  // namespace

int main(int argc, char** argv) {
  const int moves = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
  // A usual terminal window and a cell of 10 x 20 pixels.
  constexpr int kCols = 100, kRows = 30;
  const TerminalGraphics sixel{ImageProtocol::sixel, 10, 20}, kitty{ImageProtocol::kitty, 10, 20};
  const CellRect sixel_cells = image_cells(sixel, kCols, kRows), kitty_cells = image_cells(kitty, kCols, kRows);
  const SixelTerminal keeps_registers{true, "", ""};
  ImageWriter sixel_changes(sixel, keeps_registers), sixel_complete_changes(sixel), kitty_changes(kitty);
  std::map<std::string, Figures> figures;
  int sixel_images = 0;
  {
    CellsTerminal terminal(kCols, kRows);
    TerminalView view;
    for (int k = 0; k <= moves; ++k) {
      const auto run = after_moves(k);
      const MachineState& s = run->machine().state();
      const auto start = Steady::now();
      const TermScreen t = view.compose(s, kCols, kRows);
      const Steady::duration compose_time = Steady::now() - start;
      const std::size_t cell_bytes = terminal.draw(t);
      const Sent sixel_sent = timed_update(sixel_changes, s, sixel_cells);
      const std::string& sent = sixel_sent.bytes;
      for (std::size_t at = sent.find("\033P"); at != std::string::npos; at = sent.find("\033P", at + 1))
        ++sixel_images;
      const Sent sixel_complete = timed_update(sixel_complete_changes, s, sixel_cells);
      const Sent kitty_sent = timed_update(kitty_changes, s, kitty_cells);
      ImageWriter sixel_whole(sixel), kitty_whole(kitty);
      const Sent sixel_all = timed_update(sixel_whole, s, sixel_cells);
      const Sent kitty_all = timed_update(kitty_whole, s, kitty_cells);
      if (k == 0) continue;  // the first picture, whole in every way
      figures["cells"].add(cell_bytes, compose_time);
      figures["sixel, changed cells"].add(sixel_sent);
      figures["  in other terminals"].add(sixel_complete);
      figures["kitty, changed rectangle"].add(kitty_sent);
      figures["sixel, whole picture"].add(sixel_all);
      figures["kitty, whole picture"].add(kitty_all);
    }
  }
  std::printf("plotfrac cursor moves on the overview: %d, terminal %d x %d, cells of 10 x 20 pixels\n", moves, kCols,
              kRows);
  std::printf("%-28s %14s %12s %14s\n", "", "bytes (median)", "bytes (max)", "us a move");
  for (const char* name : {"cells", "sixel, changed cells", "  in other terminals", "kitty, changed rectangle",
                           "sixel, whole picture", "kitty, whole picture"}) {
    const Figures& f = figures[name];
    std::printf("%-28s %14.0f %12.0f %14.1f\n", name, f.median_bytes(), f.max_bytes(), f.median_micros());
  }
  std::printf("sixel images a move: %.1f\n", static_cast<double>(sixel_images) / moves);
  const double cells = figures["cells"].median_bytes();
  for (const char* name : {"sixel, changed cells", "kitty, changed rectangle"}) {
    const double ratio = figures[name].median_bytes() / std::max(1.0, cells);
    std::printf("%s: %.1f x the cells' bytes (target 3 x): %s\n", name, ratio, ratio <= 3.0 ? "met" : "missed");
  }
  return 0;
}
