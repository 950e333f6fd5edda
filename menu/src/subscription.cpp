// The subscription offer, the form and the printed letter.
#include "launcher.h"

namespace menu {
namespace {

constexpr std::string_view kPublisher = "Gruppo Editoriale R.M.T. Srl";

// Joins the top line in row 1 to the bottom line in row 24.
void side_lines(console::Screen& s) {
  for (int row = 2; row <= 23; ++row) {
    s.print_at(row, 1, vertical_line(FrameLine::single));
    s.print_at(row, 80, vertical_line(FrameLine::single));
  }
}

// Blocks until one of the accepted characters is typed. Extended keys are dropped before their
// code is looked at, because a scan code could equal an accepted character. Case matters, so
// callers list both forms of a letter.
console::Key wait_for_one_of(console::Machine& m, std::string_view accepted) {
  for (;;) {
    const console::Key key = m.keyboard().wait();
    if (!key.extended() && accepted.find(static_cast<char>(key.code)) != std::string_view::npos) return key;
  }
}

void offer_texts(Launcher& l) {
  console::Screen& s = l.m.screen();
  const PublisherAddress& a = publisher_address();
  s.print_at(3, 3, "L'abbonamento automatico ti permette di stampare direttamente sulla stampan-");
  s.print_at(4, 3, "te del tuo computer la lettera di abbonamento alla rivista.");
  s.print_at(7, 3, "Per sottoscrivere l'abbonamento e ricevere sei numeri della rivista con");
  s.print_at(8, 3, "dischetto programmi più due dischi vergini da 3\" 1/2, scegli la formula");
  s.print_at(9, 3, "di pagamento che preferisci, compila poi i tuoi dati anagrafici e spedisci");
  s.print_at(10, 3, "subito la lettera di abbonamento che la tua stampante scriverà a:");
  s.print_at(12, 13, std::string(kPublisher) + " - " + std::string(a.street_screen));
  s.print_at(13, 13, a.town_screen);
  // The two payment choices must stay in rows 16 and 18, where OfferScreen places its marker.
  s.print_at(16, 8, "1) Accludo assegno intestato a Gruppo Editoriale R.M.T. Srl");
  s.print_at(17, 11, "di lire 64.000");
  s.print_at(18, 8, "2) Accludo ricevuta di versamento di lire 64.000 sul c/c postale");
  s.print_at(19, 11, "n. " + std::string(a.postal_account) + " intestato a Gruppo Editoriale R.M.T. Srl");
  s.print_at(20, 8, "M) Ritorna al menù");
}

// Each caller picks col so that the label ends in column 36 and the 40 blanks start in column 37,
// where field_input reads: "Nome " is 5 wide and starts at 32, "Cognome " is 8 wide and starts at
// 29. The page colours are put back for the next label.
void form_field(Launcher& l, int row, int col, std::string_view label) {
  console::Screen& s = l.m.screen();
  s.print_at(row, col, label);
  s.color(l.colours.field_foreground, l.colours.field_background);
  s.print_line(blanks(40));
  s.color(l.colours.page, 0);
}

std::string field_input(Launcher& l, int row) {
  // Column 37 is the first cell of the coloured field drawn by form_field.
  l.m.screen().locate(row, 37);
  return l.m.keyboard().input_line();
}

}  // namespace

Next OfferScreen(Launcher& l) {
  console::Screen& s = l.m.screen();
  SubscriptionData& d = l.subscription;
  // Clears what an earlier visit to the offer left behind, such as a tax code typed for a former
  // invoice.
  d = {};
  s.color(l.colours.page, 0);
  s.clear();
  s.print_at(1, 1, frame_top(FrameLine::single, 78, " ABBONAMENTO AUTOMATICO "));
  side_lines(s);
  // The bottom line is printed in three parts because its middle has another colour: 4 + 72 + 4
  // columns make the full 80.
  s.print_at(24, 1, "└" + repeat("─", 3));
  s.color(l.colours.warning, 0);
  s.print(" Se a un tuo amico vuoi fare un regalo, regalagli Brascano Velcora TR 5 ");
  s.color(l.colours.page, 0);
  s.print(repeat("─", 3) + "┘");
  offer_texts(l);
  const console::Key choice = wait_for_one_of(l.m, "12Mm");
  if (choice.is('M') || choice.is('m')) return {Page::MenuScreen};
  // M has left already, so the key is 1 or 2 and the difference is the payment number itself.
  d.payment = choice.code - '0';
  // Payment 1 gives row 16 and payment 2 gives row 18, just left of the chosen line.
  s.locate(14 + 2 * d.payment, 6);
  s.put_code(16);
  s.print_at(22, 3, "Desideri ricevere fattura? (S=Si, N=No)");
  const console::Key invoice = wait_for_one_of(l.m, "SsNn");
  d.wants_invoice = (invoice.is('S') || invoice.is('s')) ? 1 : 0;
  // The form and the letter are called from here and do not pass through the page loop. A failure
  // in either therefore counts as one of OfferScreen and leads back to the menu, even when the
  // code is permission_denied.
  return SubscriptionForm(l);
}

// Expects the page colours to be set, as OfferScreen leaves them, for the clear and the frame. All
// fields are drawn first and then read from top to bottom, one line each; an empty line is
// accepted as it is.
Next SubscriptionForm(Launcher& l) {
  console::Screen& s = l.m.screen();
  SubscriptionData& d = l.subscription;
  s.clear();
  s.print_at(1, 1, frame_top(FrameLine::single, 78, " TR 5 "));
  side_lines(s);
  s.print_at(24, 1, frame_bottom(FrameLine::single, 78));
  s.print_at(3, 28, "Abbonamento automatico");
  form_field(l, 6, 32, "Nome ");
  form_field(l, 7, 29, "Cognome ");
  form_field(l, 8, 27, "Indirizzo ");
  form_field(l, 9, 16, "Cap/Citta'/Provincia ");
  // The tax code field is drawn and read under the same condition; without an invoice the string
  // stays empty from the reset in OfferScreen.
  if (d.wants_invoice == 1) form_field(l, 10, 10, "Codice fiscale/Partita Iva ");
  s.print_at(12, 4, "Inserisci i tuoi dati anagrafici o quelli di un tuo amico cui vuoi fare un");
  s.print_at(13, 32, "gradito regalo.");
  // form_field has put the page colours back, so the field colours are set again for the typed
  // text.
  s.color(l.colours.field_foreground, l.colours.field_background);
  d.nome = field_input(l, 6);
  d.cognome = field_input(l, 7);
  d.indirizzo = field_input(l, 8);
  d.localita = field_input(l, 9);
  if (d.wants_invoice == 1) d.codice_fiscale = field_input(l, 10);
  s.color(l.colours.warning, 0);
  s.print_at(17, 26, "Premi M per tornare al menu' ");
  s.print_at(18, 21, "un qualsiasi altro tasto per stampare ");
  s.print_at(19, 27, "la lettera di abbonamento.");
  const console::Key key = l.m.keyboard().wait();
  // Leaving here prints nothing; the typed data stay in the launcher until the offer is opened
  // again.
  if (key.is('m') || key.is('M')) return {Page::MenuScreen};
  return SubscriptionLetter(l);
}

// Prints the letter line by line from the data of the form. Both forms of each optional paragraph
// take the same number of lines, so the closing and the signature keep their place on the sheet.
Next SubscriptionLetter(Launcher& l) {
  console::Printer& p = l.m.printer();
  const SubscriptionData& d = l.subscription;
  const PublisherAddress& a = publisher_address();
  auto empty = [&p](int lines) {
    for (int i = 0; i < lines; ++i) p.print_line();
  };
  // Moves to the column and ends the line after the text, so each call makes one whole line.
  auto at = [&p](int column, std::string_view text) {
    p.tab(column);
    p.print_line(text);
  };
  empty(3);
  at(48, "Spettabile");
  at(48, kPublisher);
  at(48, a.street_letter);
  at(48, a.town_letter);
  empty(7);
  p.print_line("Spettabile Gruppo Editoriale R.M.T.,");
  at(19, "con piacere aderisco alla Vostra proposta di abbonamento");
  p.print_line("a sei numeri della rivista Brascano Velcora TR 5, che vi  prego di inviare");
  p.print_line("al seguente indirizzo:");
  empty(2);
  at(26, d.nome + " " + d.cognome);
  at(26, d.indirizzo);
  at(26, d.localita);
  empty(3);
  p.print_line("Allo stesso indirizzo speditemi subito la confezione di due dischi da 3\" 1/2");
  p.print_line("riservata agli abbonati.");
  empty(1);
  if (d.payment == 1) {
    p.print_line("Accluso a questa lettera troverete un assegno a Voi intestato per l'importo");
    p.print_line("di lire 64.000.");
  } else {
    p.print_line("Acclusa a questa lettera troverete la ricevuta di versamento sul c/c postale");
    p.print_line("n. " + std::string(a.postal_account) + " a Voi intestato di lire 64.000.");
  }
  empty(1);
  // Four lines either way: text, blank, code and blank with an invoice, or one line of text and
  // three blanks without.
  if (d.wants_invoice == 1) {
    p.print_line("Vi prego di inviarmi fattura: il mio codice fiscale/partita iva e':");
    empty(1);
    at(30, d.codice_fiscale);
    empty(1);
  } else {
    p.print_line("Vi comunico inoltre che non desidero fattura.");
    empty(3);
  }
  p.print_line("In attesa di ricevere il prossimo numero della Vostra rivista,");
  p.print_line("Vi invio i miei piu' cordiali saluti.");
  empty(4);
  const auto signature = static_cast<int>(console::text_length(d.nome) + console::text_length(d.cognome));
  // Right-aligns the signature to end in column 76: names of 5 and 5 letters give column 66, and
  // with the blank between them the 11 characters fill 66 to 76.
  at(76 - signature, d.nome + " " + d.cognome);
  l.m.screen().clear();
  return {Page::MenuScreen};
}

}  // namespace menu
