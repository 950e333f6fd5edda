/*
 * Carries the high-score table between its file, memory and the screen, leaving ranking and the
 * file's text format to the high_score_table functions. At a game over enter_high_score runs the
 * whole chain: find a place, ask for a name until one is acceptable, insert it, write the file and
 * show the page. It changes the caller's table directly, so memory and file agree once the write
 * is done.
 */
#include "high_score_pages.h"

#include "console/numbers.h"
#include "text_util.h"

namespace letfermo {

HighScoreTable read_high_scores(console::Machine& m) {
  if (!m.disk().exists(kHighScoreFile)) return {};
  console::InputFile file = m.disk().open_input(kHighScoreFile);
  HighScoreTable table = parse_high_scores(file);
  file.close();
  return table;
}

void check_high_scores_writable(console::Machine& m) {
  // Opened for writing and dropped: the old file stays as it was.
  (void)m.disk().create(kHighScoreFile);
}

void write_high_scores(console::Machine& m, const HighScoreTable& table) {
  console::OutputFile file = m.disk().create(kHighScoreFile);
  for (const std::string& line : high_score_lines(table)) file.write_line(line);
  // Closing completes the replacement; check_high_scores_writable drops its file without this step
  // and so changes nothing.
  file.close();
}

namespace {

void draw_name_box(console::Machine& m, const GameColours& colours) {
  console::Screen& s = m.screen();
  s.color(colours.accent, colours.base);
  s.print_at(15, 18, frame_top(FrameLine::doubled, 50));
  s.print_at(16, 18, frame_side(FrameLine::doubled, 50));
  s.print_at(17, 18, "║   Bene, il tuo nome e' degno di entrare nella    ║");
  s.print_at(18, 18, "║   tabella dei records.                           ║");
  s.print_at(19, 18, "║   Scrivilo qui:  _________________________       ║");
  s.print_at(20, 18, frame_side(FrameLine::doubled, 50));
  s.print_at(21, 18, frame_bottom(FrameLine::doubled, 50));
}

std::string ask_name(console::Machine& m) {
  console::Screen& s = m.screen();
  for (;;) {
    s.locate(19, 37);
    s.show_cursor(true);
    const std::string name = trim_blanks(m.keyboard().input_line(kNameInputLimit, false));
    s.show_cursor(false);
    // An empty name passes too. "Rossi, A" is refused for its comma, and the field is asked again.
    if (acceptable_name(name)) return name;
    // 25 underscores and 6 blanks cover all 31 characters that could have been typed, from column
    // 37 to 67, inside the box.
    s.print_at(19, 37, "_________________________      ");
  }
}

}  // namespace

void enter_high_score(console::Machine& m, const GameColours& colours, HighScoreTable& table,
                      float score, int level) {
  // Empty places hold 0 points and a place needs strictly fewer than the score, so a score of 0
  // never gets in.
  const std::optional<int> place = place_for(table, score);
  if (!place) return;
  draw_name_box(m, colours);
  std::string name = ask_name(m);
  insert_entry(table, *place, HighScoreEntry{std::move(name), score, level});
  write_high_scores(m, table);
  show_high_scores(m, colours, table);
}

void show_high_scores(console::Machine& m, const GameColours& colours, const HighScoreTable& table) {
  console::Screen& s = m.screen();
  s.color(7, colours.base);
  for (int row = 22; row >= 2; --row) s.print_at(row, 1, blanks(80));
  s.color(colours.base, colours.accent);
  s.print_at(5, 25, "   L F M  High - Scores :   ");
  s.color(colours.accent, colours.base);
  s.print_at(7, 18, "NOME");
  s.print_at(7, 45, "PUNTI");
  s.print_at(7, 52, "LIV.");
  // Ten places fill rows 9 to 18, clear of the prompt that game_over prints on row 22.
  int row = 9;
  for (const HighScoreEntry& e : table.places) {
    s.print_at(row, 18, e.name);
    // Zeros are left out so that an empty place stays blank; a real result at level 0 also shows
    // no level.
    if (e.points > 0) s.print_at(row, 45, console::print_single(e.points));
    if (e.level > 0) s.print_at(row, 53, console::print_single(static_cast<float>(e.level)));
    ++row;
  }
}

}  // namespace letfermo
