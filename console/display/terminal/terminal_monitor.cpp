#include "terminal_monitor.h"

#include "realtime/monitor_thread.h"
#include "shared/tone_ring.h"
#include "console/interrupt.h"
#include "console/snapshot.h"
#include "private/host_clock.h"
#include "terminal_cells.h"
#include "paste_queue.h"
#include "terminal_keys.h"
#include "terminal_probe.h"
#ifdef TR5_HAVE_TERMINAL_IMAGES
#include "terminal_image.h"
#endif
#include "realtime/sound_output.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>
#include <langinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>

// curses defines these as macros; they clash with ordinary names below.
#undef timeout
#undef border

namespace console::terminal {

namespace {

constexpr int kFrameMs = 15;         // how often a changing screen is looked at
constexpr int kRestingFrameMs = 100; // and one that has rested for a second
constexpr double kSignalGrace = 3.0;  // seconds a program has to halt after a signal
constexpr double kProbeSeconds = 2.0;  // at most, for the answers about images (a loaded machine is slow)

// What a signal handler may touch: plain data and async-signal-safe calls.
struct EmergencyRestore {
  std::atomic<bool> armed{false};
  int saved_stderr = -1;  // standard error while curses owns the terminal
  termios saved{};
  bool have_saved = false;
  char sequence[256] = {};
  std::size_t length = 0;
  std::atomic<MachineState*> state{nullptr};
  std::atomic<int> signal{0};
  std::atomic<bool> suspend{false};  // a stop asked for from outside (kill -TSTP)
  std::atomic<int> continued_fd{-1};  // written when the job goes on after a stop
};
EmergencyRestore g_restore;

void restore_now() {
  if (!g_restore.armed.exchange(false)) return;
  if (g_restore.length) {
    ssize_t ignored = write(STDOUT_FILENO, g_restore.sequence, g_restore.length);
    (void)ignored;
  }
  if (g_restore.have_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_restore.saved);
  if (g_restore.saved_stderr >= 0) dup2(g_restore.saved_stderr, STDERR_FILENO);
}

void on_fatal_signal(int sig) {
  restore_now();
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_stop_signal(int sig) {
  // Switching off is graceful: the program halts at its next wait and the
  // monitor gives the terminal back; the monitor thread enforces a limit.
  g_restore.signal.store(sig);
  if (MachineState* s = g_restore.state.load()) s->switch_off();
  note_interrupt(sig);  // the process's exit status and tr5's wait
}

// The monitor stops the job itself, once it has given the terminal back.
void on_terminal_stop(int) { g_restore.suspend.store(true); }

void on_continue(int) {
  const int fd = g_restore.continued_fd.load();
  const char c = 1;
  if (fd >= 0) {
    ssize_t ignored = write(fd, &c, 1);
    (void)ignored;
  }
}

void at_exit_restore() { restore_now(); }

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void append(std::string& out, const char* cap) {
  const char* s = tigetstr(const_cast<char*>(cap));
  if (s && s != reinterpret_cast<char*>(-1)) out += s;
}

// 256-colour terminals: the nearest of the 6 x 6 x 6 cube and grey ramp.
int xterm_index(Rgb c) {
  static const int levels[6] = {0, 95, 135, 175, 215, 255};
  auto nearest_level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(levels[i] - v) < std::abs(levels[best] - v)) best = i;
    return best;
  };
  const int r = nearest_level(c.r), g = nearest_level(c.g), b = nearest_level(c.b);
  auto dist = [&](int R, int G, int B) {
    return (R - c.r) * (R - c.r) + (G - c.g) * (G - c.g) + (B - c.b) * (B - c.b);
  };
  int best = 16 + 36 * r + 6 * g + b;
  int best_d = dist(levels[r], levels[g], levels[b]);
  for (int i = 0; i < 24; ++i) {
    const int v = 8 + 10 * i;
    if (dist(v, v, v) < best_d) {
      best_d = dist(v, v, v);
      best = 232 + i;
    }
  }
  return best;
}

bool beep_like(const shared::ToneRequest& t) {
  return t.frequency >= 600 && t.frequency <= 1200 && t.seconds <= 0.5;
}

class TerminalMonitor : public realtime::MonitorThread {
 public:
  TerminalMonitor(MachineState& state, const MonitorOptions& options) : MonitorThread(state), options_(options) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
      throw MonitorUnavailable(
          "the terminal display needs a terminal on standard input and output: start it from a terminal "
          "(a script without one runs with TR5_DISPLAY=headless)");
    if (g_restore.state.load()) throw MonitorUnavailable("a terminal display is already open");
    check_cursor_addressing();
    // Only the character type: number formats stay those of the C locale.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    start([this] { run(); });
  }

  // A terminal that cannot place the cursor would show the screens as one
  // run of text: it is refused before anything is written to it.
  static void check_cursor_addressing() {
    const char* term = std::getenv("TERM");
    const std::string name = term && *term ? term : "";
    int err = 0;
    if (name.empty())
      throw MonitorUnavailable("the terminal display does not know this terminal (TERM is not set): set TERM to "
                               "the terminal's name, e.g. TERM=xterm-256color");
    if (setupterm(name.c_str(), STDOUT_FILENO, &err) != OK)
      throw MonitorUnavailable("the terminal display does not know this terminal (TERM=" + name +
                               "): set TERM to a name this system knows (infocmp lists it), e.g. "
                               "TERM=xterm-256color, or install its description (Debian: ncurses-term)");
    const char* cup = tigetstr(const_cast<char*>("cup"));
    const bool addressable = cup && cup != reinterpret_cast<char*>(-1) && !tigetflag(const_cast<char*>("hc"));
    del_curterm(cur_term);
    if (!addressable)
      throw MonitorUnavailable("the terminal display needs a terminal that can move the cursor, and TERM=" + name +
                               " cannot: run it in a terminal window or on the console, with TERM naming it "
                               "(e.g. TERM=xterm-256color)");
  }

  ~TerminalMonitor() override {
    request_stop();
    join();
  }

 private:
  void run() {
    std::string error;
    if (!start_curses(error)) {
      report_started(error);
      return;
    }
    std::unique_ptr<realtime::SoundOutput> audio;
    if (options_.sound) audio = realtime::open_sound(state_);
    audio_ = audio && audio->playing() ? audio.get() : nullptr;
    report_started();
    loop();
    audio_ = nullptr;
    audio.reset();
    stop_curses();
    report_ended();
  }

  // False, with the reason in `error`, when curses cannot drive the terminal.
  bool start_curses(std::string& error) {
    termios saved{};
    g_restore.have_saved = tcgetattr(STDIN_FILENO, &saved) == 0;
    g_restore.saved = saved;
    double cell_aspect = 2.0;
#ifdef TR5_HAVE_TERMINAL_IMAGES
    std::string read_during_probe;
    graphics_ = probe_terminal_graphics(STDIN_FILENO, STDOUT_FILENO, kProbeSeconds, &read_during_probe);
    startup_input_ = StartupInput(read_during_probe);
    if (graphics_.protocol != ImageProtocol::none && graphics_.cell_width > 0 && graphics_.cell_height > 0) {
      const SixelTerminal sixel =
          graphics_.protocol == ImageProtocol::sixel ? sixel_terminal(terminal_names()) : SixelTerminal{};
      images_ = std::make_unique<ImageWriter>(graphics_, sixel);
      images_start_ = sixel.start;
      images_end_ = sixel.end;
      write_out(images_start_);
    }
    if (graphics_.cell_width > 0 && graphics_.cell_height > 0)
      cell_aspect = static_cast<double>(graphics_.cell_height) / graphics_.cell_width;
#endif
    view_ = TerminalView(cell_aspect, cell_symbols(options_.terminal_cells, terminal_names()));
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) {
      error = "the terminal display cannot drive this terminal (TERM=" +
               std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ")";
      return false;
    }
    set_term(screen_);
    set_escdelay(25);  // a lone Esc arrives at once
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    wtimeout(stdscr, kFrameMs);
    curs_set(0);
    setup_colours();
    cursor_shape_cap_ = tigetstr(const_cast<char*>("Ss"));
    if (cursor_shape_cap_ == reinterpret_cast<char*>(-1)) cursor_shape_cap_ = nullptr;

    std::string seq;
    append(seq, "sgr0");
    append(seq, "rmkx");  // keypad(TRUE) put the keypad in application mode
    append(seq, "cnorm");
    append(seq, "Se");
    append(seq, "rmcup");
#ifdef TR5_HAVE_TERMINAL_IMAGES
    seq += images_end_;
#endif
    seq += "\r\n";
    g_restore.length = std::min(seq.size(), sizeof g_restore.sequence);
    std::memcpy(g_restore.sequence, seq.data(), g_restore.length);
    // Messages written to standard error meanwhile (a failure's message,
    // a library's complaint) would scribble over the screen: they are kept
    // and shown once the terminal is given back.
    if (std::FILE* f = std::tmpfile()) {
      stderr_file_ = f;
      std::fflush(stderr);
      g_restore.saved_stderr = dup(STDERR_FILENO);
      if (g_restore.saved_stderr >= 0) dup2(fileno(f), STDERR_FILENO);
    }
    g_restore.signal.store(0);
    g_restore.state.store(&state_);
    g_restore.armed.store(true);
    static bool at_exit_registered = false;
    if (!at_exit_registered) {
      std::atexit(at_exit_restore);
      at_exit_registered = true;
    }
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_fatal_signal;
    for (int i = 0; i < 5; ++i) sigaction(kFatalSignals[i], &sa, &old_fatal_[i]);
    sa.sa_handler = on_stop_signal;
    for (int i = 0; i < 4; ++i) sigaction(kStopSignals[i], &sa, &old_stop_[i]);
    sa.sa_handler = on_terminal_stop;
    sigaction(SIGTSTP, &sa, &old_terminal_stop_);
    return true;
  }

  void stop_curses() {
    for (int i = 0; i < 5; ++i) sigaction(kFatalSignals[i], &old_fatal_[i], nullptr);
    for (int i = 0; i < 4; ++i) sigaction(kStopSignals[i], &old_stop_[i], nullptr);
    sigaction(SIGTSTP, &old_terminal_stop_, nullptr);
    if (cursor_shape_cap_) write_out(tiparm(cursor_shape_cap_, 0));
    curs_set(1);
    endwin();
#ifdef TR5_HAVE_TERMINAL_IMAGES
    write_out(images_end_);
#endif
    g_restore.armed.store(false);
    g_restore.state.store(nullptr);
    delscreen(screen_);
    screen_ = nullptr;
    std::fflush(stdout);
    if (g_restore.saved_stderr >= 0) {
      std::fflush(stderr);
      dup2(g_restore.saved_stderr, STDERR_FILENO);
      close(g_restore.saved_stderr);
      g_restore.saved_stderr = -1;
    }
    if (stderr_file_) {
      std::rewind(stderr_file_);
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, stderr_file_)) > 0) std::fwrite(buf, 1, n, stderr);
      std::fclose(stderr_file_);
      stderr_file_ = nullptr;
    }
  }

  // A terminal without colours (or fewer than eight, or none it can be
  // told of) shows the attributes as the monochrome adapter does.
  void setup_colours() {
    const char* setaf = tigetstr(const_cast<char*>("setaf"));
    if (!has_colors() || tigetnum(const_cast<char*>("colors")) < 8 || !setaf || setaf == reinterpret_cast<char*>(-1))
      return;
    start_color();
    for (int i = 0; i < 16; ++i) {
      const Rgb c = cga_colour(i);
      if (COLORS >= 0x1000000) {
        colour_[i] = (c.r << 16) | (c.g << 8) | c.b;
      } else if (COLORS >= 256) {
        colour_[i] = xterm_index(c);
      } else {
        // The terminal's own palette, in ANSI order (red and blue swapped).
        static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        colour_[i] = ansi[i & 7] + ((i & 8) && COLORS >= 16 ? 8 : 0);
        bold_for_bright_ = COLORS < 16;
      }
    }
    colours_ = true;
  }

  int pair_for(int fg, int bg) {
    const int key = fg * 16 + bg;
    auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    const int id = static_cast<int>(pairs_.size()) + 1;
    if (id >= COLOR_PAIRS) return 0;
    init_extended_pair(id, colour_[fg], colour_[bg]);
    pairs_[key] = id;
    return id;
  }

  void loop() {
    std::uint32_t drawn_version = state_.screen_version.load() - 1;
    bool dirty = true;
    double signalled_at = -1;
    double changed_at = 0;
    const auto begin = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(); };
    // Keys typed during the start-up wait came at once, before anything since.
    burst_ = true;
    for (const TerminalKey& k : startup_input_.typed_keys()) take_key(k);
    while (!stop_requested()) {
      release_held_keys();
      wint_t ch = 0;
      int r = wget_wch(stdscr, &ch);
      burst_ = false;
      while (r != ERR) {
        if (r == KEY_CODE_YES && ch == KEY_RESIZE) {
          dirty = true;
        } else if (startup_input_.swallows({r, static_cast<std::uint32_t>(ch)})) {
          // the rest of an answer the start-up wait cut short
        } else {
          handle_key(r, ch);
          burst_ = true;  // what follows at once came in the same paste
        }
        changed_at = seconds();  // the user is at work: the answer shows at once
        wtimeout(stdscr, 0);
        r = wget_wch(stdscr, &ch);
      }
      wtimeout(stdscr, seconds() - changed_at < 1.0 || !pasted_.empty() ? kFrameMs : kRestingFrameMs);
      if (host_clock::monotonic() >= std::min(view_.changes_at(), image_due_)) dirty = true;
      play_bells();
      if (suspend_ || g_restore.suspend.exchange(false)) {
        suspend_ = false;
        suspend();
        dirty = true;
      }
      if (const int sig = g_restore.signal.load()) {
        switched_off_.store(true);
        if (signalled_at < 0) signalled_at = seconds();
        if (seconds() - signalled_at > kSignalGrace) {
          // The program did not halt: give the terminal back and stop.
          stop_curses();
          _exit(128 + sig);
        }
      }
      const std::uint32_t version = state_.screen_version.load(std::memory_order_acquire);
      if (dirty || version != drawn_version) {
        changed_at = seconds();
        draw();
        drawn_version = version;
        dirty = false;
        report_shown(version);
      }
    }
  }

  // Ctrl+Z: the terminal is given back while the job is stopped, and the
  // screen drawn anew when the shell's fg continues it.
  void suspend() {
    if (cursor_shape_cap_) write_out(tiparm(cursor_shape_cap_, 0));
    curs_set(1);
    endwin();
    std::string modes;
    append(modes, "rmkx");
#ifdef TR5_HAVE_TERMINAL_IMAGES
    modes += images_end_;
#endif
    write_out(modes);
    wait_while_stopped();
#ifdef TR5_HAVE_TERMINAL_IMAGES
    write_out(images_start_);
#endif
    g_restore.suspend.store(false);
    last_ = TermScreen{};  // nothing of ours is on the terminal now
    cursor_shape_ = -1;
  }

  // Stops the whole job, the program tr5 runs with it, as the terminal's
  // own Ctrl+Z would, and returns once it goes on. The stop is the default
  // one until then, so it cannot come back to the handler; a job no shell
  // can continue (an orphaned one) is not stopped, and goes on after a
  // second.
  static void wait_while_stopped() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_restore.continued_fd.store(fds[1]);
    struct sigaction stop {}, go_on {}, ours {}, theirs {};
    sigemptyset(&stop.sa_mask);
    stop.sa_handler = SIG_DFL;
    go_on = stop;
    go_on.sa_handler = on_continue;
    sigaction(SIGCONT, &go_on, &theirs);
    sigaction(SIGTSTP, &stop, &ours);
    kill(0, SIGTSTP);
    pollfd continued{fds[0], POLLIN, 0};
    int waited;
    do {
      waited = poll(&continued, 1, 1000);
    } while (waited < 0 && errno == EINTR);
    sigaction(SIGTSTP, &ours, nullptr);
    sigaction(SIGCONT, &theirs, nullptr);
    g_restore.continued_fd.store(-1);
    close(fds[0]);
    close(fds[1]);
  }

  void handle_key(int r, wint_t ch) {
    auto next = [] {
      wtimeout(stdscr, 0);
      wint_t after = 0;
      const int result = wget_wch(stdscr, &after);
      return TerminalRead{result, static_cast<std::uint32_t>(after)};
    };
    keys_of_read({r, static_cast<std::uint32_t>(ch)}, next, [this](const TerminalKey& k) { take_key(k); });
  }

  void take_key(const TerminalKey& k) {
    if (k.kind == TerminalKey::Kind::switch_off) {
      note_interrupt(SIGINT);  // Ctrl+C, read as a key: the process ends as interrupted
      switch_off();
    } else if (k.kind == TerminalKey::Kind::suspend) {
      suspend_ = true;
    } else if (k.kind == TerminalKey::Kind::key) {
      push(k.key);
    }
  }

  void push(Key key) {
    if (!user_key_passes(state_, key)) return;
    if (pasted_.push(state_.keys, key, burst_, !last_.message.empty()) != PasteQueue::Fate::refused) return;
    if (audio_) {
      audio_->beep();
      return;
    }
    beep();
  }

  void release_held_keys() { pasted_.release(state_.keys, !last_.message.empty()); }

  // Without a sound device the terminal bell stands in for the beeps.
  void play_bells() {
    if (audio_) return;
    while (auto t = shared::pop_tone(state_))
      if (beep_like(*t)) beep();
  }

  void draw() {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    const double now = host_clock::monotonic();
    CellRect image;
#ifdef TR5_HAVE_TERMINAL_IMAGES
    if (images_ && state_.mode == VideoMode::graphics) image = image_cells(graphics_, cols, rows);
#endif
    const TermScreen t = view_.compose(state_, cols, rows, now, image);
    // A change of size, or an image come or gone: the terminal is cleared,
    // which takes any image away with it.
    const bool full = t.cols != last_.cols || t.rows != last_.rows || !(t.image == last_.image);
    // Without colours every cell's look depends on the page's background.
    const std::uint8_t page = colours_ ? 0 : page_background(t);
    const bool every_cell = full || page != page_background_;
    page_background_ = page;
    if (full) {
      wattrset(stdscr, A_NORMAL);
      werase(stdscr);
      clearok(stdscr, TRUE);
#ifdef TR5_HAVE_TERMINAL_IMAGES
      if (images_) write_out(images_->forget());
#endif
    }
    for (int r = 0; r < t.rows; ++r)
      for (int c = 0; c < t.cols; ++c) {
        const TermCell& cell = t.at(r, c);
        if (!every_cell && cell == last_.at(r, c)) continue;
        put_cell(r, c, cell);
      }
    last_ = t;
    if (t.cursor_shown && t.message.empty()) {
      // Sent the first time too: the terminal's own default may be either.
      if (cursor_shape_cap_ && static_cast<int>(t.cursor_block) != cursor_shape_) {
        // Written at once: putp's stdio buffer would hold it back.
        write_out(tiparm(cursor_shape_cap_, t.cursor_block ? 1 : 3));
        cursor_shape_ = t.cursor_block;
      }
      curs_set(t.cursor_block ? 2 : 1);
      wmove(stdscr, t.cursor_row, t.cursor_col);
    } else {
      curs_set(0);
    }
    wrefresh(stdscr);
    draw_image(t.image, full, now);
  }

  // The graphics screen as an image over the blank cells curses keeps for
  // it: what changed is sent at most every kImageGap seconds (a figure
  // plotted pixel by pixel would keep the terminal busy), all that changed
  // meanwhile at once, so the picture is at most one send behind.
  void draw_image(const CellRect& image, bool full, double now) {
#ifdef TR5_HAVE_TERMINAL_IMAGES
    if (!images_ || image.rows <= 0) {
      image_due_ = kNever;
      return;
    }
    if (!full && now - image_sent_at_ < kImageGap) {
      image_due_ = image_sent_at_ + kImageGap;
      return;
    }
    image_due_ = kNever;
    image_sent_at_ = now;
    write_out(images_->update(state_, image));
#else
    (void)image, (void)full, (void)now;
#endif
  }

  static void write_out(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  void put_cell(int r, int c, const TermCell& cell) {
    // The last cell of the screen cannot be written without scrolling in
    // some terminals; curses handles it with insert mode, which is fine.
    wchar_t text[2] = {static_cast<wchar_t>(cell.ch), 0};
    attr_t attrs = cell.blink ? A_BLINK : A_NORMAL;
    int pair = 0;
    if (colours_) {
      pair = pair_for(cell.fg, cell.bg);
      if (bold_for_bright_ && (cell.fg & 8)) attrs |= A_BOLD;
    } else {
      const MonoLook look = mono_look(cell, page_background_);
      if (look.bold) attrs |= A_BOLD;
      if (look.reverse) attrs |= A_REVERSE;
      if (look.underline) attrs |= A_UNDERLINE;
      if (look.hidden) text[0] = L' ';
    }
    cchar_t cc;
    setcchar(&cc, text, attrs, 0, &pair);
    mvwadd_wch(stdscr, r, c, &cc);
  }

  MonitorOptions options_;

  SCREEN* screen_ = nullptr;
  std::FILE* stderr_file_ = nullptr;
  struct sigaction old_fatal_[5] {};
  struct sigaction old_stop_[4] {};
  struct sigaction old_terminal_stop_ {};
  bool colours_ = false;
  bool bold_for_bright_ = false;
  std::uint8_t page_background_ = 0;  // without colours: what shows as unlit
  int colour_[16] = {};
  std::map<int, int> pairs_;
  char* cursor_shape_cap_ = nullptr;
  int cursor_shape_ = -1;  // 1 block, 0 underline, -1 not sent yet
  bool suspend_ = false;
  TerminalView view_;
  TermScreen last_;
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  static constexpr double kImageGap = 0.1;
  double image_due_ = kNever;  // a changed image waits for its turn
  double image_sent_at_ = -1e9;
#ifdef TR5_HAVE_TERMINAL_IMAGES
  TerminalGraphics graphics_;
  StartupInput startup_input_{""};
  std::unique_ptr<ImageWriter> images_;
  std::string images_start_, images_end_;  // the terminal's modes for them, and its own given back
#endif
  PasteQueue pasted_;
  bool burst_ = false;
  realtime::SoundOutput* audio_ = nullptr;
};

}  // namespace

std::unique_ptr<Monitor> open_terminal_monitor(MachineState& state, const MonitorOptions& options) {
  return std::make_unique<TerminalMonitor>(state, options);
}

void restore_now_for_signal() { restore_now(); }

}  // namespace console::terminal
