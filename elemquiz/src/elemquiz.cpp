/*
 * Runs the multiple-choice test as a chain of pages. Each page function draws on the screen, waits
 * for keys and returns the page to show next; run keeps calling show_page until the title menu
 * answers with end. The pages share one Quiz, which carries the situation, the loaded questions
 * and the title picture from page to page. A console::Failure raised by a page goes up to run,
 * which turns to the text title and carries on from the menu.
 */
#include "elemquiz.h"

#include <cmath>
#include <string>
#include <string_view>

#include "console/failure.h"
#include "console/keyboard.h"
#include "console/machine.h"
#include "console/numbers.h"
#include "console/screen.h"
#include "help.h"
#include "music.h"
#include "question_file.h"
#include "title.h"

namespace elemquiz {
namespace {

using console::print_single;

// The pages of the test, each named as the function that shows it.
enum class Page { start, title_menu, level_start, question, level_end, partial_situation, final_page, end };

struct Quiz {
  console::Machine& m;
  Situation situation;
  // Filled by level_start and kept between pages; level_failed relies on this to repeat a level
  // without loading it again.
  QuestionBank bank;
  NoteTable notes{};
  TitlePicture picture;
  // Handed to show_title on each return to the title; once error_path has set it, it stays set,
  // since start runs only once.
  bool no_picture = false;

  console::Screen& screen() { return m.screen(); }
  int level() const { return static_cast<int>(situation.level); }
  // The title page again, and its menu comes next.
  Page back_to_title() {
    show_title(m, no_picture, picture);
    return Page::title_menu;
  }
};

// The limit itself passes: 8 right answers out of 10 are enough, 7 are not.
constexpr int kPassPercent = 80;

bool accepts(std::string_view keys, console::Key key) {
  // The code is narrowed to a char, so extended keys are ruled out first; otherwise one could
  // match a letter by its code alone.
  return !key.extended() && keys.find(static_cast<char>(key.code)) != std::string_view::npos;
}

// Waits for one of `keys`; every other key is dropped.
char wait_for(console::Machine& m, std::string_view keys) {
  for (;;) {
    const console::Key key = m.keyboard().wait();
    if (accepts(keys, key)) return static_cast<char>(key.code);
  }
}

// Same, printing the prompt again after every other key.
char ask(console::Machine& m, int row, int col, std::string_view prompt, std::string_view keys) {
  for (;;) {
    m.screen().print_at(row, col, prompt);
    const console::Key key = m.keyboard().wait();
    if (accepts(keys, key)) return static_cast<char>(key.code);
  }
}

bool is_yes(char key) { return key == 's' || key == 'S'; }

// "Punteggio =" and the percentage of the question page, in the current colour.
void print_score(Quiz& q) {
  console::Screen& s = q.screen();
  s.print_line_at(1, 62, "Punteggio =" + print_single(q.situation.score));
  // Rounds to two decimals, halves upwards: 2 right out of 3 is 66.6667, which becomes 6667 after
  // floor and shows as 66.67.
  const float shown = std::floor(q.situation.percent * 100.0f + 0.5f) / 100.0f;
  s.locate(2, 62);
  s.print_line(console::format_using("Percent.  =###.##", {shown}));
}

Page start(Quiz& q) {
  console::Screen& s = q.screen();
  s.clear();
  s.color(0, 0);
  s.border(0);
  // Hidden until the first answer prompt switches it on for good.
  s.show_cursor(false);
  q.no_picture = false;
  // If this fails, the return below is skipped and error_path shows the text title instead.
  q.picture = load_title_picture(q.m);
  return Page::title_menu;
}

Page title_menu(Quiz& q) {
  switch (wait_for(q.m, "hHiIsSfF")) {
    case 'h':
    case 'H':
      show_help(q.m);
      return q.back_to_title();
    case 'i':
    case 'I':
      q.situation = Situation{};
      return Page::level_start;
    case 's':
    case 'S':
      // The assignment happens only once the load has succeeded, so a refused bookmark leaves the
      // situation as it was.
      q.situation = load_situation(q.m);
      return Page::level_start;
    default:
      // wait_for lets through only the listed keys, so this can only be f or F. It is the one way
      // out of the test.
      return Page::end;
  }
}

Page level_start(Quiz& q) {
  console::Screen& s = q.screen();
  s.clear();
  s.set_mode(console::VideoMode::text80);
  // Left standing: the first question is printed over it.
  s.print_at(12, 30, "Un attimo di pazienza . . . . ");
  q.notes = build_note_table();
  // question_no counts the questions already asked: with 10 in the bank, a bookmark at 4 goes on
  // with question 5, and one at 10 has none left to ask.
  load_level(q.m, q.level(), q.bank);
  // A test saved after the last question of its level goes straight to its end.
  return q.situation.question_no >= q.bank.count ? Page::level_end : Page::question;
}

// Expects question_no to count the question being scored already, which also keeps the divisor of
// the percentage above zero. A wrong answer takes a point away, so 3 right and 1 wrong give a
// score of 2 and 75 percent, and the score can fall below zero.
void score_answer(Quiz& q, const Question& question, char key) {
  console::Screen& s = q.screen();
  Situation& st = q.situation;
  s.color(6, 0);
  // The key comes as typed, in either case; telling whether it matches is left to the question.
  if (question.is_right(std::string(1, key))) {
    st.score += 1;
    s.print_line_at(20, 45, " ESATTO  ");
    st.right_answers += 1;
  } else {
    s.print_line_at(20, 43, "SBAGLIATO  ");
    st.score -= 1;
    // The new score and percentage appear only after the tune call has returned.
    play_wrong_answer_tune(q.m);
  }
  st.percent = st.right_answers / static_cast<float>(st.question_no) * 100.0f;
  s.color(6, 0);
  print_score(q);
}

Page continue_or_stop(Quiz& q) {
  console::Screen& s = q.screen();
  s.color(7, 0);
  const char key = ask(q.m, 25, 25, "< C > = continua         < F > = fine", "cCfF");
  if (key == 'f' || key == 'F') return Page::partial_situation;
  // Blanks columns 31 to 56 of the row, which hold the typed letter and the verdict, since the
  // next question does not clear the page.
  s.print_line_at(20, 31, std::string(26, ' '));
  return q.situation.question_no >= q.bank.count ? Page::level_end : Page::question;
}

// The page is not cleared between questions: every text is printed over the last.
Page question(Quiz& q) {
  console::Screen& s = q.screen();
  Situation& st = q.situation;
  s.color(4, 7);
  s.print_line_at(1, 24, " T E S T  d i  V E R I F I C A ");
  // Moved on before the lookup: questions are numbered from 1, and from here on this one counts as
  // asked.
  st.question_no = static_cast<std::int16_t>(st.question_no + 1);
  const Question& current = q.bank.question(st.question_no);

  s.color(2, 0);
  // Wipes the continue prompt left on this row by the question before.
  s.print_at(25, 1, std::string(76, ' '));
  s.print_line_at(1, 1, "Livello =" + print_single(st.level));
  s.print_line_at(2, 1, "Domanda =" + print_single(static_cast<float>(st.question_no)));
  print_score(q);
  s.print_line_at(5, 9, current.text_1);
  s.print_line_at(6, 9, current.text_2);

  const std::string_view labels[] = {"A) ", "B) ", "C) ", "D) "};
  const std::string* answers[] = {&current.answer_a, &current.answer_b, &current.answer_c, &current.answer_d};
  for (int i = 0; i < 4; ++i) {
    s.color(3, 0);
    s.print_at(10 + 2 * i, 10, labels[i]);
    s.color(4, 0);
    s.print_line(*answers[i]);
  }

  s.color(3, 0);
  s.show_cursor(true);
  const char key = ask(q.m, 20, 10, "Scegli      A-B-C-D :", "AaBbCcDd");
  // The prompt fills columns 10 to 30, so the letter lands right after it.
  s.print_line_at(20, 31, std::string(1, key));
  score_answer(q, current, key);
  return continue_or_stop(q);
}

Page partial_situation(Quiz& q) {
  console::Screen& s = q.screen();
  const Situation& st = q.situation;
  s.clear();
  s.color(4, 7);
  s.print_line_at(1, 30, " SITUAZIONE PARZIALE ");
  s.color(3, 0);
  s.print_line_at(4, 31, "Livello           " + print_single(st.level));
  s.color(2, 0);
  s.print_line_at(6, 31, "Domande fatte     " + print_single(static_cast<float>(st.question_no)));
  s.print_line_at(8, 31, "Risposte esatte   " + print_single(st.right_answers));
  s.print_line_at(10, 31, "Punteggio finale  " + print_single(st.score));
  s.print_line_at(12, 31, "% risposte esatte " + print_single(st.percent));
  s.color(4, 0);
  s.print_at(16, 25, "vuoi salvare la situazione ?  (s/n) ");
  // The bookmark keeps question_no, so resuming goes on with the question after the last one
  // answered. On "n" nothing is written.
  if (is_yes(wait_for(q.m, "sSnN"))) save_situation(q.m, st);
  return q.back_to_title();
}

// Goes on below the summary drawn by level_end, without clearing it.
Page level_passed(Quiz& q) {
  console::Screen& s = q.screen();
  Situation& st = q.situation;
  s.color(6, 0);
  s.print_line_at(10, 37, "B R A V O . . ! ! !");
  play_level_tune(q.m, q.notes, q.level());
  // Leaves before the level is raised, so it never passes kLevels here.
  if (q.level() == kLevels) return Page::final_page;

  s.color(4, 0);
  s.print_at(12, 1, "vuoi passare al " + print_single(st.level + 1) + "° livello ?  (s/n) ");
  const char key = wait_for(q.m, "sSnN");
  // Done before the reply is looked at, because both replies need it: "s" starts the next level,
  // and "n" saves a bookmark that stands at its beginning.
  st.level += 1;
  st.restart_level();
  if (is_yes(key)) return Page::level_start;
  s.clear();
  s.print_line_at(1, 1, "salvo la situazione attuale ");
  save_situation(q.m, st);
  return q.back_to_title();
}

Page level_failed(Quiz& q) {
  console::Screen& s = q.screen();
  Situation& st = q.situation;
  play_wrong_answer_tune(q.m);
  s.color(4, 0);
  s.print_line_at(12, 1, "La percentuale delle tue risposte e' minore dell'80%,");
  s.print_line("per cui la tua preparazione risulta insufficiente.");
  s.print_line();
  s.print("Vuoi riprovare il livello " + print_single(st.level) + " ?  (s/n)");
  // Every key but "s" counts as no.
  const console::Key key = q.m.keyboard().wait();
  // Also serves both replies: the retry starts from the first question, and the saved bookmark
  // holds the same level begun anew.
  st.restart_level();
  if (key.is('s') || key.is('S')) {
    s.clear();
    // The questions are still loaded: straight to the first one.
    return Page::question;
  }
  save_situation(q.m, st);
  return q.back_to_title();
}

Page level_end(Quiz& q) {
  console::Screen& s = q.screen();
  const Situation& st = q.situation;
  s.clear();
  s.color(4, 0);
  s.print_at(1, 1, "Il livello ");
  s.color(7, 0);
  s.print(print_single(st.level));
  s.color(4, 0);
  s.print_line(" e' terminato.");
  s.print_line_at(3, 1, "La tua situazione e' la seguente:");

  s.color(2, 0);
  s.print_at(5, 1, "Punteggio finale  :");
  s.color(6, 0);
  s.print_line(print_single(st.score));
  s.color(2, 0);
  s.print_at(6, 1, "Risposte esatte   :");
  s.color(6, 0);
  s.print(print_single(st.right_answers));
  s.color(2, 0);
  s.print(" su ");
  s.color(6, 0);
  s.print_line(print_single(static_cast<float>(st.question_no)));
  s.color(2, 0);
  s.print_at(7, 1, "% risposte esatte :");
  s.color(6, 0);
  s.print_line(print_single(st.percent));

  // Neither outcome is a Page of its own: both are called from here, draw under the summary and
  // pass back the page that follows.
  return st.percent >= kPassPercent ? level_passed(q) : level_failed(q);
}

Page final_page(Quiz& q) {
  console::Screen& s = q.screen();
  s.clear();
  s.color(1, 0);
  s.print_line_at(10, 1, "Il test di verifica e' terminato. La tua preparazione, a questo punto, dovrebbe");
  s.print_line_at(12, 1, "essere soddisfacente. Spero che i tuoi studi ti diano le stesse soddisfazioni.");
  s.print_line_at(14, 1, std::string(24, ' ') + "Ciao e in bocca al lupo . . . ! ! !");
  s.print_at(25, 1, "premere un tasto");
  // Any key will do; it is read only to hold the page.
  q.m.keyboard().wait();
  return q.back_to_title();
}

Page show_page(Quiz& q, Page page) {
  switch (page) {
    case Page::start: return start(q);
    case Page::title_menu: return title_menu(q);
    case Page::level_start: return level_start(q);
    case Page::question: return question(q);
    case Page::level_end: return level_end(q);
    case Page::partial_situation: return partial_situation(q);
    case Page::final_page: return final_page(q);
    case Page::end: break;
  }
  return Page::end;
}

// Every failure ends here: the text title for the rest of the run; the
// situation and the questions keep what they held.
Page error_path(Quiz& q) {
  // The title menu only waits for keys and draws nothing, so the text title has to be on the
  // screen before going there.
  q.screen().set_mode(console::VideoMode::text80);
  q.no_picture = true;
  text_title_page(q.m);
  return Page::title_menu;
}

}  // namespace

int run(console::Machine& m) {
  Quiz quiz{m, {}, {}, {}, {}, false};
  Page page = Page::start;
  while (page != Page::end) {
    // The try sits inside the loop, so a failure ends only the page that raised it and the test
    // goes on.
    try {
      page = show_page(quiz, page);
    } catch (const console::Failure&) {
      page = error_path(quiz);
    }
  }
  m.screen().set_mode(console::VideoMode::text80);
  return 0;
}

}  // namespace elemquiz
