/*
 * Types a fixed list of text items on the screen as two pages of help, one character at a time.
 * The list mixes text with marker items, and show_help walks it once: text is typed at the cursor,
 * while a marker ends a line, a page or the whole text. The heading is drawn before the first item
 * and again after a page marker, and both page ends wait for a key. help_text hands out the same
 * list, so a caller can inspect the items without a screen.
 */
#include "help.h"

#include "console/clock.h"
#include "console/keyboard.h"
#include "console/machine.h"
#include "console/screen.h"

namespace elemquiz {
namespace {

// Markers are matched against a whole item, so a text item equal to one of them would act as a
// marker and not be typed.
constexpr std::string_view kEndOfLine = "-1";
constexpr std::string_view kEndOfPage = "-2";
constexpr std::string_view kEndOfText = "-3";

// Items are typed one after another with nothing added between them, so blanks and commas at the
// joins must be items or parts of items. The end-of-text marker must come last: without it the
// loop in show_help would end with no wait for a key on the last page.
constexpr std::string_view kHelpText[] = {
    // Page 1
    "Il test di verifica e' basato su cinque livelli", ", ", "ognuno dei quali costituito da", "-1",
    "25 (venticinque) domande.", "-1",
    "Le domande sono a risposta multipla", ", ", "ognuna  caratterizzata da  quattro lettere", "-1",
    "                               A - B - C - D ", "-1",
    "Ogni domanda ha una sola risposta esatta.", "-1",
    "Premere solo la lettera corrispondente alla risposta ritenuta esatta.", "-1",
    "Per ogni risposta esatta viene assegnato il punteggio +1.", "-1",
    "Per ogni risposta errata invece il punteggio assegnato e' -1.", "-1",
    "Per  passare al livello  superiore e' necessario  che le risposte  esatte siano", "-1",
    "almeno l' 80% (cioe' almeno 20 risposte esatte su 25 domande)", ", ", "per un punteggio", "-1",
    "finale di +15.", "-1",
    "Tutti i dati (livello", ", ", "domanda", ", ", "punteggio", ", ", "percentuale) sono visualizzati nella", "-1",
    "presentazione della domanda.", "-1",
    "Puo' capitare che per  qualche domanda sia necessario  avere a disposizione una", "-1",
    "penna e un foglio. Servono per fare alcuni calcoli. Pero' se uno riesce a farli", "-1",
    "a mente......", "-1",
    "Nella  preparazione  dei quesiti", ", ", "una  particolare attenzione  e' stata rivolta", "-1",
    "alla nomenclatura IUPAC.", "-1",
    "In qualche caso si' e' preferito utilizzare  quei termini il cui uso e' tuttora", "-1",
    "molto diffuso.", "-2",
    // Page 2
    "In qualsiasi  momento e' possibile interrompere il test", ", ", "con la possibilita' di", "-1",
    "memorizzare su disco tutti i dati fino a quel momento acquisiti.", "-1",
    "Questa fase viene chiamata SEGNALIBRO", "-1",
    "Infatti e' possibile", ",", "ad inizio programma", ", ", "chiamare il segnalibro per continuare", "-1",
    "la verifica interrotta precedentemente.", "-1",
    "Il livello 1 e' molto facile (se si e' preparati)", ", ", "poi man mano che si passa ai", "-1",
    "livelli superiori", ", ", "le domande diventano piu' complicate.", "-1",
    "Il livello 5  e' dedicato principalmente a quei ragazzi  che abbiano una solida", "-1",
    "preparazione e una certa disinvoltura con la chimica.", "-1",
    "Ogni  qualvolta che  si da' una risposta  errata", ", ", "le prime  note di una celebre", "-1",
    "sinfonia (quale ?) ti avvertono dell'errore.", "-1",
    "Anche quando  si supera un livello", ", ", "un  motivo alquanto  orecchiabile ti  tiene", "-1",
    "compagnia per qualche secondo.", "-1",
    "Ogni livello e' caratterizzato da un diverso motivo.", "-1",
    "                                                                                ", "-3",
};

void page_head(console::Machine& m) {
  console::Screen& s = m.screen();
  s.clear();
  s.set_mode(console::VideoMode::text80);
  s.color(0, 7);
  s.print_line_at(1, 37, " H E L P ");
  // Set after the heading, so the typed text and the prompt in row 25 both come out red on black.
  s.color(4, 0);
  // The prompt has left the cursor in row 25 when the second page starts, and type_text prints
  // wherever the cursor is, so the position must be set again here.
  s.locate(3, 1);
}

void wait_for_any_key(console::Machine& m) {
  m.screen().print_at(25, 1, "premere un tasto");
  m.keyboard().wait();
}

// One character at a time; keys typed meanwhile wait in the buffer.
void type_text(console::Machine& m, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // len grows over UTF-8 continuation bytes (10xxxxxx), so a two-byte character is printed whole
    // and followed by one pause, not two.
    std::size_t len = 1;
    while (pos + len < text.size() && (static_cast<unsigned char>(text[pos + len]) & 0xC0) == 0x80) ++len;
    m.screen().print(text.substr(pos, len));
    m.clock().pause(kTypingPause);
    pos += len;
  }
}

}  // namespace

// The span refers to the constant array, so it stays valid for the whole run.
HelpText help_text() { return kHelpText; }

void show_help(console::Machine& m) {
  page_head(m);
  for (std::string_view item : kHelpText) {
    if (item == kEndOfLine) {
      m.screen().line_end();
    } else if (item == kEndOfPage) {
      wait_for_any_key(m);
      page_head(m);
    } else if (item == kEndOfText) {
      wait_for_any_key(m);
      return;
    } else {
      type_text(m, item);
    }
  }
}

}  // namespace elemquiz
