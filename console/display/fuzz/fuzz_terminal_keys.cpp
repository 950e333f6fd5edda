// The bytes a terminal sends (keys, pastes, escape sequences, broken UTF-8)
// read by curses from a pipe and turned into keys as the terminal display
// does. Bytes before a NUL are those the start-up wait read: its answers,
// keys typed meanwhile, an answer cut short whose rest follows the NUL.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "../terminal/terminal_keys.h"

namespace {

int g_input = -1;   // the write end of the pipe curses reads
int g_pending = -1; // its read end

void open_terminal() {
  std::setlocale(LC_ALL, "C.UTF-8");
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  g_input = fds[1];
  g_pending = fds[0];
  FILE* in = fdopen(fds[0], "r");
  FILE* out = std::fopen("/dev/null", "w");
  SCREEN* screen = newterm("xterm-256color", out, in);
  if (screen == nullptr) screen = newterm("xterm", out, in);
  if (screen == nullptr) std::abort();
  set_term(screen);
  raw();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(0);  // every byte is in the pipe before curses reads
  wtimeout(stdscr, 0);
}

console::terminal::TerminalRead read_now() {
  wint_t ch = 0;
  const int result = wget_wch(stdscr, &ch);
  return {result, static_cast<std::uint32_t>(ch)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (g_input < 0) open_terminal();
  if (size > 4096) return -1;  // a pipe's worth
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t waited = nul ? static_cast<std::size_t>(nul - data) : 0;
  console::terminal::StartupInput startup(std::string_view(reinterpret_cast<const char*>(data), waited));
  std::size_t keys = 0;
  for (const auto& k : startup.typed_keys()) keys += k.kind == console::terminal::TerminalKey::Kind::key;
  if (keys > waited) __builtin_trap();
  if (nul) {
    data += waited + 1;
    size -= waited + 1;
  }
  if (write(g_input, data, size) != static_cast<ssize_t>(size)) std::abort();
  int unread = 1;
  // curses gives nothing for a broken character; what follows it comes
  // with the next read, as at the terminal's next frame.
  while (unread > 0) {
    for (auto read = read_now(); read.result != ERR; read = read_now()) {
      if (read.result == KEY_CODE_YES && read.code == KEY_RESIZE) continue;
      if (startup.swallows(read)) continue;
      console::terminal::keys_of_read(read, read_now, [&](const console::terminal::TerminalKey& k) {
        if (k.kind == console::terminal::TerminalKey::Kind::key) ++keys;
      });
    }
    if (ioctl(g_pending, FIONREAD, &unread) != 0) std::abort();
  }
  if (keys > size + waited) __builtin_trap();  // no byte gives two keys
  flushinp();  // a sequence cut at the end is not carried into the next input
  return 0;
}
