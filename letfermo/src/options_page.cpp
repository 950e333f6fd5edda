/*
 * Draws the rules page and takes the colour and sound answers on it. show_instruction_page has to
 * run first, because options_dialogue only fills in letters and moves the arrow at fixed positions
 * on that page. The dialogue alternates between the two questions, so an answer can be changed by
 * going round again, until Enter accepts them.
 */
#include "options_page.h"

#include "text_util.h"

namespace letfermo {

namespace {

// The nine lines go on rows 9 to 17; more than ten would run into the colour question on row 19.
constexpr const char* kRules[] = {
    "Lo scopo di questo gioco e' quello di fermare l'invasione delle lette-",
    "re che, partendo dal basso, cercano di arrivare  alla zona  superiore",
    "del video. Per arrestare quasta marea montante dovete bloccare le let-",
    "tere  battendo il  tasto  corrispondente, in presenza di piu'  lettere",
    "uguali verra' eliminata quella piu' in alto. Se si eliminano  tutte le",
    "lettere presenti sul quadro si passa a quello successivo in cui la ve-",
    "locita' risulta aumentata. Alla fine del gioco, se il punteggio conse-",
    "guito e'  degno di nota  il vostro nome entrera'  nella tabella  degli",
    "High-Scores.                                                          ",
};

// The arrow (code 27) marks the question being answered.
void print_arrow(console::Machine& m, int row) {
  m.screen().locate(row, 42);
  m.screen().print_codes("\x1b");
}

}  // namespace

void show_instruction_page(console::Machine& m) {
  console::Screen& s = m.screen();
  s.color(7, 0);
  s.print_at(5, 5, frame_top(FrameLine::doubled, 72));
  for (int row = 6; row <= 22; ++row) s.print_at(row, 5, frame_side(FrameLine::doubled, 72));
  s.print_at(23, 5, frame_bottom(FrameLine::doubled, 72));
  s.print_at(7, 7, "          LETFERMO: GIOCO DI ABILITA' ");
  s.print("DIGITALE");
  int row = 9;
  for (const char* line : kRules) s.print_at(row++, 7, line);

  // Both questions are 30 characters wide from column 10, so the blinking mark falls on column 40,
  // where the answer is later printed over it.
  s.print_at(19, 10, "Colore o Monocromatico? (C/M) ");
  s.color(7 + kBlink, 0);
  s.print("_");
  s.color(7, 0);
  s.print("                RETURN");
  print_arrow(m, 19);
  s.print_at(21, 10, "Suono attivato? (S/N)         ");
  s.color(7 + kBlink, 0);
  s.print("_");
  s.color(7, 0);
  s.print("       <─┘    CONFERMARE");
  s.print_at(20, 10, "                                        │       PER");
}

GameOptions options_dialogue(console::Machine& m) {
  console::Screen& s = m.screen();
  GameOptions options;
  // Becomes true with the first colour answer and stays so; until then Enter is ignored.
  bool chosen = false;
  bool done = false;
  while (!done) {
    // colour question
    for (;;) {
      const console::Key k = m.keyboard().wait();
      if (k.is('c') || k.is('C') || k.is('m') || k.is('M')) {
        // The test above lets only C and M through, so anything but C here means monochrome.
        options.colours = (k.is('c') || k.is('C')) ? kColourScheme : kMonochromeScheme;
        chosen = true;
        // The arrow is blanked on this row and drawn on the other, so just one question is marked.
        s.print_at(19, 42, "   ");
        print_arrow(m, 21);
        s.locate(19, 40);
        s.print_codes(std::string(1, static_cast<char>(k.code)));
        break;
      }
      // Possible only after coming back from the sound question, since a first colour answer leads
      // straight there.
      if (k.code == console::keys::enter && chosen) {
        done = true;
        break;
      }
    }
    if (done) break;
    // sound question
    for (;;) {
      const console::Key k = m.keyboard().wait();
      if (k.is('s') || k.is('S') || k.is('n') || k.is('N')) {
        options.sound_on = k.is('s') || k.is('S');
        s.locate(21, 40);
        s.print_codes(std::string(1, static_cast<char>(k.code)));
        print_arrow(m, 19);
        s.print_at(21, 42, "   ");
        break;
      }
      // Needs no sound answer: sound_on keeps its last answer, or its initial value if none was
      // given.
      if (k.code == console::keys::enter) {
        done = true;
        break;
      }
    }
  }
  s.color(7, 0);
  // Columns 5 to 79 and rows 5 to 23 cover the whole frame, which ends at column 78.
  for (int row = 23; row >= 5; --row) s.print_at(row, 5, blanks(75));
  return options;
}

}  // namespace letfermo
