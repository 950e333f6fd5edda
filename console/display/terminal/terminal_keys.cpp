#include "terminal_keys.h"

#include <curses.h>

#include <algorithm>
#include <cwchar>
#include <deque>
#include <vector>

#include "shared/pc_keys.h"
#include "shared/typed_keys.h"

namespace console::terminal {

namespace {
using shared::PcKey;

TerminalKey typed(PcKey key, int modifiers = 0) {
  const std::optional<Key> k = shared::typed_key(key, modifiers);
  if (!k) return {};
  return TerminalKey{TerminalKey::Kind::key, *k};
}

struct CursesKey {
  int code;
  PcKey key;
  int modifiers;
};

// The keypad's corners (A1, A3, C1, C3) as the cursor pad's.
const CursesKey kCursesKeys[] = {
    {KEY_UP, PcKey::up, 0},       {KEY_DOWN, PcKey::down, 0},        {KEY_LEFT, PcKey::left, 0},
    {KEY_RIGHT, PcKey::right, 0}, {KEY_HOME, PcKey::home, 0},        {KEY_A1, PcKey::home, 0},
    {KEY_END, PcKey::end, 0},     {KEY_C1, PcKey::end, 0},           {KEY_PPAGE, PcKey::page_up, 0},
    {KEY_A3, PcKey::page_up, 0},  {KEY_NPAGE, PcKey::page_down, 0},  {KEY_C3, PcKey::page_down, 0},
    {KEY_IC, PcKey::insert, 0},   {KEY_DC, PcKey::del, 0},           {KEY_BTAB, PcKey::tab, shared::kShift},
    {KEY_ENTER, PcKey::enter, 0}, {KEY_BACKSPACE, PcKey::backspace, 0},
};

bool is_char(TerminalRead r, char c) { return r.result == OK && r.code == static_cast<unsigned char>(c); }
bool is_digit(TerminalRead r) { return r.result == OK && r.code >= '0' && r.code <= '9'; }

// How far the reads after an Esc match an answer to the start-up questions:
// the device attributes (ESC [ ? 6 2 ; 4 c), the cell size (ESC [ 6 ; H ; W t)
// or the kitty query's reply (ESC _ G ... ESC \).
enum class Answer { no, partial, whole };
constexpr std::size_t kLongestAnswer = 512;

Answer answer_so_far(const std::vector<TerminalRead>& r) {
  if (r.size() > kLongestAnswer) return Answer::no;
  if (is_char(r[0], '_')) {
    for (std::size_t i = 1; i < r.size(); ++i) {
      if (r[i].result != OK || (i == 1 && !is_char(r[i], 'G'))) return Answer::no;
      if (i >= 3 && is_char(r[i - 1], '\033')) return is_char(r[i], '\\') ? Answer::whole : Answer::no;
    }
    return Answer::partial;
  }
  if (!is_char(r[0], '[')) return Answer::no;
  const bool query = r.size() >= 2 && is_char(r[1], '?');
  const std::size_t first = query ? 2 : 1;
  for (std::size_t i = first; i + 1 < r.size(); ++i)
    if (!is_digit(r[i]) && !is_char(r[i], ';')) return Answer::no;
  const TerminalRead last = r.back();
  if (r.size() <= first || is_digit(last) || is_char(last, ';')) return Answer::partial;
  if (query) return is_char(last, 'c') ? Answer::whole : Answer::no;
  return is_char(last, 't') && is_char(r[1], '6') && is_char(r[2], ';') ? Answer::whole : Answer::no;
}
}  // namespace

TerminalKey key_from_curses(int code, bool alt) {
  // Terminals number the function keys with modifiers on: F13-F24 Shift,
  // F25-F36 Ctrl, F49-F60 Alt (the xterm convention curses follows).
  if (code >= KEY_F(1) && code <= KEY_F(63)) {
    const int n = code - KEY_F(0);
    const int base = (n - 1) % 12 + 1, group = (n - 1) / 12;
    if (base > 10) return {};  // F11 and F12 were not on the keyboard
    int modifiers = 0;
    if (alt || group == 4) modifiers = shared::kAlt;
    else if (group == 1) modifiers = shared::kShift;
    else if (group == 2) modifiers = shared::kCtrl;
    else if (group != 0) return {};
    return typed(*shared::function_key(base), modifiers);
  }
  for (const CursesKey& k : kCursesKeys)
    if (k.code == code) return typed(k.key, k.modifiers);
  return {};
}

TerminalKey key_from_char(char32_t ch) {
  switch (ch) {
    case U'\r':
    case U'\n': return typed(PcKey::enter);
    case 27: return typed(PcKey::escape);
    case 8:
    case 127: return typed(PcKey::backspace);
    case U'\t': return typed(PcKey::tab);
    case 3: return TerminalKey{TerminalKey::Kind::switch_off, {}};  // Ctrl+C
    case 26: return TerminalKey{TerminalKey::Kind::suspend, {}};    // Ctrl+Z, as the shell has it
    default: break;
  }
  if (auto k = shared::key_from_character(ch)) return TerminalKey{TerminalKey::Kind::key, *k};
  return {};
}

namespace {

// The keys of one read and of the reads it takes after an Esc.
class KeysOfRead {
 public:
  KeysOfRead(const std::function<TerminalRead()>& next, const std::function<void(const TerminalKey&)>& emit)
      : next_(next), emit_(emit) {}

  void take(TerminalRead read) {
    // A run of Escs is taken one after the other, not by going deeper.
    for (;;) {
      const Then then = take_one(read);
      if (then == Then::stop) return;
      if (then == Then::next_read) {
        if (taken_.empty()) return;
        read = following();
      }
    }
  }

 private:
  enum class Then { next_read, again, stop };  // again: `read` holds what followed an Esc

  // Reads taken to look for an answer that turned out to be keys: they are
  // keys as they came, before anything read later.
  TerminalRead following() {
    if (taken_.empty()) return next_();
    const TerminalRead r = taken_.front();
    taken_.pop_front();
    return r;
  }

  Then take_one(TerminalRead& read) {
    if (read.result == KEY_CODE_YES) {
      emit_(key_from_curses(static_cast<int>(read.code), false));
    } else if (read.code != 27) {
      emit_(key_from_char(static_cast<char32_t>(read.code)));
    } else {
      return after_escape(read);
    }
    return Then::next_read;
  }

  // An answer to the start-up questions is dropped; Esc and F1-F10 are Alt
  // with it; Esc and anything else are two keys.
  Then after_escape(TerminalRead& read) {
    const bool fresh = taken_.empty();
    const TerminalRead after = following();
    if (fresh && (is_char(after, '[') || is_char(after, '_')) && answer_dropped(after)) return Then::stop;
    if (after.result == KEY_CODE_YES && after.code >= static_cast<std::uint32_t>(KEY_F(1)) &&
        after.code <= static_cast<std::uint32_t>(KEY_F(10))) {
      emit_(key_from_curses(static_cast<int>(after.code), true));
      return Then::next_read;
    }
    emit_(typed(PcKey::escape));
    if (after.result == ERR) return Then::next_read;
    read = after;
    return Then::again;
  }

  // Reads on while what came after an Esc may be an answer: true when it
  // was one, else its reads are kept to be taken as keys.
  bool answer_dropped(TerminalRead first) {
    std::vector<TerminalRead> answer{first};
    Answer seen;
    while ((seen = answer_so_far(answer)) == Answer::partial) {
      const TerminalRead r = next_();
      if (r.result == ERR) break;
      answer.push_back(r);
    }
    if (seen == Answer::whole) return true;
    taken_.assign(answer.begin() + 1, answer.end());
    return false;
  }

  const std::function<TerminalRead()>& next_;
  const std::function<void(const TerminalKey&)>& emit_;
  std::deque<TerminalRead> taken_;
};

}  // namespace

void keys_of_read(TerminalRead read, const std::function<TerminalRead()>& next,
                  const std::function<void(const TerminalKey&)>& emit) {
  KeysOfRead(next, emit).take(read);
}

StartupInput::StartupInput(std::string_view bytes) {
  // The device attributes come last: once they are in, nothing is begun.
  bool attributes_in = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\033') {
      typed_ += bytes[i];
      continue;
    }
    if (i + 1 == bytes.size()) {
      if (attributes_in) {
        typed_ += bytes[i];
      } else {
        waiting_after_esc_ = true;
      }
      return;
    }
    // An answer from here? Whole: dropped; running to the end: begun.
    std::vector<TerminalRead> answer;
    Answer seen = Answer::no;
    std::size_t j = i + 1;
    for (; j < bytes.size(); ++j) {
      answer.push_back({OK, static_cast<unsigned char>(bytes[j])});
      if ((seen = answer_so_far(answer)) != Answer::partial) break;
    }
    if (seen == Answer::whole) {
      attributes_in = attributes_in || is_char(answer.back(), 'c');
      i = j;
    } else if (seen == Answer::partial) {
      begun_ = std::move(answer);
      return;
    } else {
      typed_ += bytes[i];  // an Esc the user typed
    }
  }
}

std::vector<TerminalKey> StartupInput::typed_keys() const {
  constexpr std::size_t kLongestKeySequence = 8;
  std::vector<TerminalKey> keys;
  std::mbstate_t shift{};
  for (std::size_t i = 0; i < typed_.size(); ++i) {
    int code = 0;
    std::size_t length = typed_[i] == '\033' ? std::min(kLongestKeySequence, typed_.size() - i) : 0;
    for (; length >= 2 && code <= 0; --length) code = ::key_defined(typed_.substr(i, length).c_str());
    if (code > 0) {
      keys.push_back(key_from_curses(code, false));
      i += length;  // the loop stopped one below the sequence's length
      continue;
    }
    wchar_t ch = 0;
    const std::size_t used = std::mbrtowc(&ch, typed_.data() + i, typed_.size() - i, &shift);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
      shift = {};  // a broken character gives no key, as curses gives none
      continue;
    }
    keys.push_back(key_from_char(static_cast<char32_t>(ch)));
    if (used > 1) i += used - 1;
  }
  return keys;
}

bool StartupInput::swallows(TerminalRead r) {
  if ((begun_.empty() && !waiting_after_esc_) || r.result == ERR) return false;
  waiting_after_esc_ = false;
  begun_.push_back(r);
  const Answer seen = answer_so_far(begun_);
  if (seen == Answer::partial) return true;
  begun_.clear();
  return seen == Answer::whole;
}

}  // namespace console::terminal
