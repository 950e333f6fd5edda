/*
 * Keys go through a ring in the machine state: push fills it, and the blocking reads loop over pop
 * until a key comes or the time is up. Watchers see each key as it is popped, not as it is pushed,
 * and are told when the program has settled. Line input is built on wait and echoes what it takes.
 */
#include "console/keyboard.h"

#include "console/cp437.h"
#include "console/machine.h"

namespace console {

Keyboard::Keyboard(Machine& machine) : machine_(machine) {}

bool Keyboard::push(Key key) {
  if (ring_->push(Key{key.code, key.scan})) return true;
  machine_.speaker().beep();
  return false;
}

bool Keyboard::empty() const { return ring_->empty(); }

std::optional<Key> Keyboard::pop() {
  const auto e = ring_->pop();
  if (!e) return std::nullopt;
  const Key key{e->code, e->scan};
  // The first slot is filled before the second, so testing it alone tells whether anyone watches.
  if (watches_[0]) [[unlikely]] {
    for (KeyWatch* w : watches_)
      if (w) w->key_taken(key);
    unsettled_ = true;
  }
  return key;
}

void Keyboard::watch(KeyWatch* watch) {
  (watches_[0] ? watches_[1] : watches_[0]) = watch;
  // The program's first look at an empty keyboard shows its first page.
  unsettled_ = true;
}

void Keyboard::settle() {
  unsettled_ = false;
  for (KeyWatch* w : watches_)
    if (w) w->settled();
}

std::uint32_t Keyboard::take() {
  const auto k = pop();
  // kTaken marks a real key, so that 0 can mean no key. Code 65 with scan 30 packs to 65 + 30 *
  // 256 = 7745, plus the mark.
  return k ? (k->code | std::uint32_t{k->scan} << 8 | kTaken) : std::uint32_t{0};
}

Key Keyboard::wait() {
  machine_.screen().flush_glyphs();
  for (;;) {
    if (auto k = pop()) return *k;
    found_empty(KeyRead::wait);
    // Looks again, so that a key which came in during found_empty is returned before the display
    // blocks.
    if (auto k = pop()) return *k;
    machine_.display().wait(Display::forever, true);
  }
}

std::optional<Key> Keyboard::wait_for(double seconds) {
  machine_.screen().flush_glyphs();
  const double deadline = machine_.display().now() + seconds;
  for (;;) {
    if (auto k = pop()) return k;
    found_empty(KeyRead::timed_wait);
    if (auto k = pop()) return k;
    // The deadline is tested after the pops, so even a wait of 0 seconds returns a key already
    // there.
    if (machine_.display().now() >= deadline) return std::nullopt;
    machine_.display().wait(deadline, true);
  }
}

void Keyboard::flush() { ring_->clear(); }

std::string Keyboard::input_line(std::size_t max_chars, bool line_end) {
  if (max_chars > 255) max_chars = 255;
  auto& screen = machine_.screen();
  std::string typed;  // CP437
  const bool was_visible = machine_.state().cursor_visible != 0;
  screen.show_cursor(true);
  for (;;) {
    Key k = wait();
    if (k.extended()) continue;
    if (k.code == keys::enter) break;
    if (k.code == keys::backspace) {
      if (typed.empty()) continue;
      typed.pop_back();
      // Step back over the character and blank it, across a row start too.
      auto& s = machine_.state();
      int row = screen.row(), col = screen.col();
      // After the last column is written the cursor can stand one past it: at column 81 of 80, the
      // step back lands on 80.
      if (s.cursor_col > s.columns) col = s.columns + 1, row = s.cursor_row;
      if (col > 1) {
        --col;
      } else if (row > 1) {
        --row;
        col = screen.columns();
      }
      screen.locate(row, col);
      screen.put_code(' ');
      // Printing the blank moved the cursor on, so it is put back.
      screen.locate(row, col);
      continue;
    }
    if (k.code < 32) continue;
    if (typed.size() >= max_chars) continue;
    typed.push_back(static_cast<char>(k.code));
    screen.put_code(k.code);
  }
  if (line_end) screen.line_end();
  screen.show_cursor(was_visible);
  return cp437::to_utf8(typed);
}

}  // namespace console
