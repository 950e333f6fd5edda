#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "console/cp437.h"
#include "console/machine.h"
#include "console/reader.h"

namespace console {
namespace {

// Lines, shades and blocks draw; they say nothing.
bool says_nothing(std::uint8_t ch) { return ch == 0 || ch == ' ' || ch == 255 || (ch >= 0xB0 && ch <= 0xDF); }

// The words of cells [from, to) of a row: blanks and drawing run together
// into one space, none at the ends.
std::string cell_words(const ReadableScreen& s, int row, int from, int to) {
  std::string out;
  bool gap = false;
  for (int c = from; c < to; ++c) {
    const std::uint8_t ch = s.cells[row][c].ch;
    if (says_nothing(ch)) {
      gap = !out.empty();
      continue;
    }
    if (gap) out.push_back(' ');
    gap = false;
    out.push_back(static_cast<char>(ch));
  }
  return out;
}

// A vertical line of a box: it parts a row into panes read on their own
// (a menu beside an advert).
bool parts_panes(std::uint8_t ch) {
  switch (ch) {
    case 0xB3: case 0xB4: case 0xB5: case 0xB6: case 0xB9: case 0xBA: case 0xC3: case 0xC5:
    case 0xC6: case 0xC7: case 0xCC: case 0xCE: case 0xD7: case 0xD8:
      return true;
    default:
      return false;
  }
}

// A row's part between vertical lines, cells [from, to).
struct Pane {
  int row = -1;
  int from = 0, to = 0;
};

std::vector<Pane> panes_of(const ReadableScreen& s, int row) {
  std::vector<Pane> panes;
  int from = 0;
  for (int c = 0; c <= s.columns; ++c) {
    if (c < s.columns && !parts_panes(s.cells[row][c].ch)) continue;
    if (!cell_words(s, row, from, c).empty()) panes.push_back(Pane{row, from, c});
    from = c + 1;
  }
  return panes;
}

std::string pane_words(const ReadableScreen& s, const Pane& p) { return cell_words(s, p.row, p.from, p.to); }

bool pane_changed(const ReadableScreen& a, const ReadableScreen& b, const Pane& p) {
  for (int c = p.from; c < p.to; ++c)
    if (a.cells[p.row][c].ch != b.cells[p.row][c].ch || a.cells[p.row][c].attr != b.cells[p.row][c].attr) return true;
  return false;
}

// The colours most of the page's words are in.
std::uint8_t page_attribute(const ReadableScreen& s) {
  int count[256] = {};
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < s.columns; ++c)
      if (!says_nothing(s.cells[r][c].ch)) ++count[s.cells[r][c].attr];
  return static_cast<std::uint8_t>(std::max_element(count, count + 256) - count);
}

// The runs of words on a background other than the page's, in `panes`.
std::vector<Pane> marked_runs(const ReadableScreen& s, const std::vector<Pane>& panes, int page_background) {
  std::vector<Pane> runs;
  for (const Pane& p : panes) {
    int c = p.from;
    while (c < p.to) {
      const int background = (s.cells[p.row][c].attr >> 4) & 7;
      if (background == page_background) {
        ++c;
        continue;
      }
      const int from = c;
      while (c < p.to && ((s.cells[p.row][c].attr >> 4) & 7) == background) ++c;
      const Pane run{p.row, from, c};
      if (!pane_words(s, run).empty()) runs.push_back(run);
    }
  }
  return runs;
}

// The colours of a run's first word.
std::uint8_t run_attribute(const ReadableScreen& s, const Pane& run) {
  int c = run.from;
  while (c < run.to - 1 && says_nothing(s.cells[run.row][c].ch)) ++c;
  return s.cells[run.row][c].attr;
}

// The entry shown on a background of its own among the panes to say: the
// shortest such run of words (a bar across the page is a title, not an
// entry). A menu highlights one entry: words that share their colours with
// other words elsewhere on the screen are headings, not a choice.
Pane highlighted_entry(const ReadableScreen& s, const std::vector<Pane>& panes, const std::vector<Pane>& on_screen) {
  const int page_background = (page_attribute(s) >> 4) & 7;
  int runs_in[256] = {};
  for (const Pane& run : marked_runs(s, on_screen, page_background)) ++runs_in[run_attribute(s, run)];
  Pane best;
  for (const Pane& run : marked_runs(s, panes, page_background)) {
    if (runs_in[run_attribute(s, run)] > 1) continue;
    if (best.row < 0 || run.to - run.from < best.to - best.from) best = run;
  }
  return best;
}

bool holds(const Pane& p, int row, int col) { return p.row == row && col >= p.from && col <= p.to; }

}  // namespace

ReadableScreen readable_screen(const MachineState& state) {
  ReadableScreen s;
  s.mode = state.mode;
  const bool graphics = state.mode == VideoMode::graphics;
  s.columns = graphics ? kGraphicsColumns : std::clamp<int>(state.columns, 1, kMaxColumns);
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < s.columns; ++c) s.cells[r][c] = graphics ? state.graphics_text[r][c] : state.text[r][c];
  int row = state.cursor_row, col = state.cursor_col;
  if (col > s.columns) col = s.columns;
  s.cursor_row = std::clamp(row, 1, kTextRows);
  s.cursor_col = std::clamp(col, 1, s.columns);
  // Graphics has no cursor to type at; a prompt there is said as text.
  s.cursor_visible = state.cursor_visible != 0 && !graphics;
  return s;
}

std::string words_for(const ReadableScreen* before, const ReadableScreen& after) {
  const bool same_layout = before && before->mode == after.mode && before->columns == after.columns;
  std::vector<Pane> with_words, changed;
  for (int r = 0; r < kTextRows; ++r)
    for (const Pane& p : panes_of(after, r)) {
      with_words.push_back(p);
      if (!same_layout || pane_changed(*before, after, p)) changed.push_back(p);
    }
  // A new page: most of what it shows changed.
  const bool new_page = changed.size() * 2 > with_words.size();
  const std::vector<Pane>& panes = new_page ? with_words : changed;
  if (panes.empty()) return {};
  std::vector<std::string> lines;
  // Said first, and not again in its place: the field being typed into with
  // its label, else the highlighted entry.
  const Pane* first = nullptr;
  for (const Pane& p : panes)
    if (after.cursor_visible && holds(p, after.cursor_row - 1, after.cursor_col - 1)) first = &p;
  if (first) {
    lines.push_back(pane_words(after, *first));
  } else if (const Pane entry = highlighted_entry(after, panes, with_words); entry.row >= 0) {
    lines.push_back(pane_words(after, entry));
    for (const Pane& p : panes)
      if (holds(p, entry.row, entry.from) && pane_words(after, p) == lines.back()) first = &p;
  }
  for (const Pane& p : panes)
    if (&p != first) lines.push_back(pane_words(after, p));
  std::string out;
  for (const std::string& line : lines) out += cp437::to_utf8(line) + "\n";
  return out;
}

ScreenReader::ScreenReader(Machine& machine, std::unique_ptr<SpeechEngine> engine)
    : machine_(machine), engine_(std::move(engine)) {}

void ScreenReader::key_taken(Key) {
  // A new key cuts off what is being said.
  if (speaking_ && engine_) engine_->stop();
  speaking_ = false;
}

void ScreenReader::settled() {
  auto& session = machine_.state().session;
  machine_.screen().flush_glyphs();
  const ReadableScreen now = readable_screen(machine_.state());
  ReadableScreen before;
  if (session.spoken_valid) {
    before.mode = session.spoken_mode;
    before.columns = session.spoken_columns;
    std::memcpy(before.cells, session.spoken, sizeof before.cells);
  }
  const std::string words = words_for(session.spoken_valid ? &before : nullptr, now);
  session.spoken_valid = 1;
  session.spoken_mode = now.mode;
  session.spoken_columns = static_cast<std::uint8_t>(now.columns);
  std::memcpy(session.spoken, now.cells, sizeof session.spoken);
  const std::size_t n = std::min(words.size(), sizeof session.said - 1);
  std::memcpy(session.said, words.data(), n);
  session.said[n] = '\0';
  // Nothing changed: nothing is said.
  if (!words.empty() && engine_) {
    engine_->say(words);
    speaking_ = true;
  }
}

std::string last_words(const MachineState& state) {
  return std::string(state.session.said, strnlen(state.session.said, sizeof state.session.said));
}

}  // namespace console
