/*
 * Drives the subscription pages by key scripts, from the menu through the offer, the invoice
 * question and the form to the printed letter. Snapshots named in the script are compared with the
 * expected text and attributes, and the printer's output with a letter that expected_letter builds
 * on its own. Each run also has to end back at the menu when M is pressed, when the letter is
 * printed and when the printer is off.
 */
#include <gtest/gtest.h>

#include "test_support.h"

using namespace menu_test;

namespace {

// Text attribute: the background's low three bits go to bits 4 to 6, the foreground to the low
// four. attr(7, 1) is 16 + 7 = 23; attr(0, 10) keeps 10 & 7 = 2 and gives 32.
int attr(int foreground, int background) { return ((background & 7) << 4) | (foreground & 15); }

// The offer is five steps below the entry the menu starts on; a sixth Down would reach the
// hand-over instead.
const std::string kToOffer = repeat("key Down\n", 5) + "key Enter\n";

// Columns count from 1, so column 48 means 47 blanks and column 1 none.
std::string at_column(int column, const std::string& text) { return menu::blanks(column - 1) + text; }

// The letter as it must come out of the printer.
std::vector<std::string> expected_letter(int payment, bool invoice, const std::string& nome,
                                         const std::string& cognome, const std::string& indirizzo,
                                         const std::string& localita, const std::string& codice) {
  const auto& a = menu::publisher_address();
  // The blocks add up to 43 lines whatever the arguments: 26 down to the blanks after the address,
  // 3 for the disks, 2 for the payment, 1 blank, 4 for the invoice and 7 for the close. Changing
  // the length of one block moves every line after it.
  std::vector<std::string> l(3, "");
  l.push_back(at_column(48, "Spettabile"));
  l.push_back(at_column(48, "Gruppo Editoriale R.M.T. Srl"));
  l.push_back(at_column(48, std::string(a.street_letter)));
  l.push_back(at_column(48, std::string(a.town_letter)));
  l.insert(l.end(), 7, "");
  l.push_back("Spettabile Gruppo Editoriale R.M.T.,");
  l.push_back(at_column(19, "con piacere aderisco alla Vostra proposta di abbonamento"));
  l.push_back("a sei numeri della rivista Brascano Velcora TR 5, che vi  prego di inviare");
  l.push_back("al seguente indirizzo:");
  l.insert(l.end(), 2, "");
  l.push_back(at_column(26, nome + " " + cognome));
  l.push_back(at_column(26, indirizzo));
  l.push_back(at_column(26, localita));
  l.insert(l.end(), 3, "");
  l.push_back("Allo stesso indirizzo speditemi subito la confezione di due dischi da 3\" 1/2");
  l.push_back("riservata agli abbonati.");
  l.push_back("");
  // Both branches add two lines, so the text below stays at the same height on the paper.
  if (payment == 1) {
    l.push_back("Accluso a questa lettera troverete un assegno a Voi intestato per l'importo");
    l.push_back("di lire 64.000.");
  } else {
    l.push_back("Acclusa a questa lettera troverete la ricevuta di versamento sul c/c postale");
    l.push_back("n. " + std::string(a.postal_account) + " a Voi intestato di lire 64.000.");
  }
  l.push_back("");
  // Four lines either way: without an invoice, three blanks stand in for the code and the blanks
  // around it.
  if (invoice) {
    l.push_back("Vi prego di inviarmi fattura: il mio codice fiscale/partita iva e':");
    l.push_back("");
    l.push_back(at_column(30, codice));
    l.push_back("");
  } else {
    l.push_back("Vi comunico inoltre che non desidero fattura.");
    l.insert(l.end(), 3, "");
  }
  l.push_back("In attesa di ricevere il prossimo numero della Vostra rivista,");
  l.push_back("Vi invio i miei piu' cordiali saluti.");
  l.insert(l.end(), 4, "");
  // The signature ends at column 76. Anna Rossi has 4 + 5 = 9 letters, so it starts at column 67
  // and its ten characters, space included, fill 67 to 76. The length is taken with text_length
  // because size() would count an accented letter's bytes. The formula holds up to 75 letters,
  // where the column is 1; longer names have their own test.
  const int len = static_cast<int>(console::text_length(nome) + console::text_length(cognome));
  l.push_back(at_column(76 - len, nome + " " + cognome));
  return l;
}

// An empty field sends Enter alone, with no keys line before it.
std::string typed(const std::string& text) { return (text.empty() ? "" : "keys " + text + "\n") + "key Enter\n"; }

TEST(OfferScreen, ShowsTheOfferInPageColours) {
  for (bool mono : {false, true}) {
    RunOptions options;
    options.mono_adapter = mono;
    // The x is not one of the choices and must be ignored: the 2 after it still has to bring up
    // the invoice question.
    MenuRun run = run_menu(kToOffer + "snap offer\nkeys x\nkeys 2\nsnap asked\n", options);
    const console::Snapshot& s = run.snap("offer");
    const auto& a = menu::publisher_address();
    EXPECT_EQ(s.text_at(1, 1, 80), "┌" + repeat("─", 27) + " ABBONAMENTO AUTOMATICO " + repeat("─", 27) + "┐");
    EXPECT_EQ(s.text_at(24, 1, 80), "└───" + std::string(" Se a un tuo amico vuoi fare un regalo, regalagli Brascano Velcora TR 5 ") + "───┘");
    EXPECT_EQ(s.char_at(2, 1), "│");
    EXPECT_EQ(s.char_at(23, 80), "│");
    expect_shown(s, {
        {3, 3, "L'abbonamento automatico ti permette di stampare direttamente sulla stampan-"},
        {4, 3, "te del tuo computer la lettera di abbonamento alla rivista."},
        {7, 3, "Per sottoscrivere l'abbonamento e ricevere sei numeri della rivista con"},
        {8, 3, "dischetto programmi più due dischi vergini da 3\" 1/2, scegli la formula"},
        {9, 3, "di pagamento che preferisci, compila poi i tuoi dati anagrafici e spedisci"},
        {10, 3, "subito la lettera di abbonamento che la tua stampante scriverà a:"}});
    const std::string street = "Gruppo Editoriale R.M.T. Srl - " + std::string(a.street_screen);
    // The width is a byte count while text_at counts columns, so the address texts compared this
    // way must be plain ASCII.
    EXPECT_EQ(s.text_at(12, 13, static_cast<int>(street.size())), street);
    EXPECT_EQ(s.text_at(13, 13, static_cast<int>(a.town_screen.size())), a.town_screen);
    expect_shown(s, {
        {16, 8, "1) Accludo assegno intestato a Gruppo Editoriale R.M.T. Srl"},
        {17, 11, "di lire 64.000"},
        {18, 8, "2) Accludo ricevuta di versamento di lire 64.000 sul c/c postale"}});
    const std::string account = "n. " + std::string(a.postal_account) + " intestato a Gruppo Editoriale R.M.T. Srl";
    EXPECT_EQ(s.text_at(19, 11, static_cast<int>(account.size())), account);
    EXPECT_EQ(s.text_at(20, 8, 18), "M) Ritorna al menù");
    // Mono pages use 7 for text and 15 for the caption, colour pages 11 and 12.
    const int page = mono ? 7 : 11;
    const int warning = mono ? 15 : 12;
    EXPECT_EQ(s.attr_at(3, 3), attr(page, 0));
    EXPECT_EQ(s.attr_at(1, 1), attr(page, 0));
    EXPECT_EQ(s.attr_at(24, 5), attr(warning, 0));
    // The bottom line changes colour within the row: four frame characters, 72 of caption in
    // columns 5 to 76, then the frame again in the page colour.
    EXPECT_EQ(s.attr_at(24, 77), attr(page, 0));
    const console::Snapshot& asked = run.snap("asked");
    // The marker stands beside choice 2 on row 18, and row 16 must stay unmarked.
    EXPECT_EQ(asked.char_at(18, 6), "►");
    EXPECT_EQ(asked.char_at(16, 6), " ");
    EXPECT_EQ(asked.text_at(22, 3, 39), "Desideri ricevere fattura? (S=Si, N=No)");
  }
}

TEST(OfferScreen, MGoesBackBeforeAnyQuestion) {
  MenuRun run = run_menu(kToOffer + "keys m\nsnap menu\n");
  const console::Snapshot& s = run.snap("menu");
  // The menu's frame has a double corner and the subscription pages a single one, so this
  // character tells which page is showing.
  EXPECT_EQ(s.text_at(1, 1, 1), "╔");
  EXPECT_EQ(s.attr_at(7, 10), attr(0, 10));
}

TEST(SubscriptionForm, FieldsDependOnTheInvoice) {
  for (bool invoice : {false, true}) {
    // One answer is lower case and the other upper case, so both forms of the key are covered.
    MenuRun run = run_menu(kToOffer + "keys 1\nkeys " + (invoice ? "s" : "N") + "\nsnap form\n");
    const console::Snapshot& s = run.snap("form");
    // The offer page puts its marker here for choice 1; the form must have cleared it.
    EXPECT_EQ(s.char_at(16, 6), " ");
    EXPECT_EQ(s.text_at(1, 1, 80), "┌" + repeat("─", 36) + " TR 5 " + repeat("─", 36) + "┐");
    EXPECT_EQ(s.text_at(24, 1, 80), "└" + repeat("─", 78) + "┘");
    expect_shown(s, {
        {3, 28, "Abbonamento automatico"},
        {6, 32, "Nome "},
        {7, 29, "Cognome "},
        {8, 27, "Indirizzo "},
        {9, 16, "Cap/Citta'/Provincia "},
        {12, 4, "Inserisci i tuoi dati anagrafici o quelli di un tuo amico cui vuoi fare un"},
        {13, 32, "gradito regalo."}});
    for (int row = 6; row <= 9; ++row) {
      // A field is 40 columns wide, 37 to 76, and column 77 is already back in the page colour.
      EXPECT_EQ(s.attr_at(row, 37), attr(7, 1));
      EXPECT_EQ(s.attr_at(row, 76), attr(7, 1));
      EXPECT_EQ(s.attr_at(row, 77), attr(11, 0));
    }
    if (invoice) {
      EXPECT_EQ(s.text_at(10, 10, 27), "Codice fiscale/Partita Iva ");
      EXPECT_EQ(s.attr_at(10, 37), attr(7, 1));
    } else {
      // Without an invoice, row 10 has neither label nor field, so the form ends after the fourth
      // entry.
      EXPECT_EQ(s.text_at(10, 10, 27), menu::blanks(27));
      EXPECT_EQ(s.attr_at(10, 37), attr(11, 0));
    }
  }
}

TEST(SubscriptionForm, MAfterTheFormDiscardsIt) {
  MenuRun run = run_menu(kToOffer + "keys 1\nkeys n\n" + typed("Anna") + typed("Rossi") + typed("Via Roma 1") +
                         typed("00100 Roma") + "snap last\nkeys M\nsnap menu\n");
  const console::Snapshot& last = run.snap("last");
  expect_shown(last, {
      {6, 37, "Anna"},
      {17, 26, "Premi M per tornare al menu' "},
      {18, 21, "un qualsiasi altro tasto per stampare "},
      {19, 27, "la lettera di abbonamento."}});
  EXPECT_EQ(last.attr_at(17, 26), attr(12, 0));
  EXPECT_EQ(run.snap("menu").text_at(1, 1, 1), "╔");
  // M at the last prompt must leave the printer without a single byte, although the form was
  // complete.
  EXPECT_EQ(read_file(run.disk().printer()), "");
}

struct LetterCase {
  const char* label;
  int payment;
  bool invoice;
  std::string nome, cognome, indirizzo, localita, codice;
};
void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.label; }

class Letter : public ::testing::TestWithParam<LetterCase> {};

TEST_P(Letter, PrintsFortyThreeLines) {
  const LetterCase& c = GetParam();
  std::string script = kToOffer + "keys " + std::to_string(c.payment) + "\nkeys " + (c.invoice ? "S" : "n") + "\n" +
                       typed(c.nome) + typed(c.cognome) + typed(c.indirizzo) + typed(c.localita);
  // The form asks for the code only with an invoice. Sent without one, its first key would be
  // taken as the "any other key" that starts printing.
  if (c.invoice) script += typed(c.codice);
  script += "key Space\nsnap menu\n";
  MenuRun run = run_menu(script);
  const std::vector<std::string> printed = lines_of(read_file(run.disk().printer()));
  const std::vector<std::string> expected =
      expected_letter(c.payment, c.invoice, c.nome, c.cognome, c.indirizzo, c.localita, c.codice);
  // Checks the expected letter itself, so that a slip in expected_letter is not blamed on the
  // printer.
  ASSERT_EQ(expected.size(), 43u);
  // Must stop the test on a mismatch, since the loop below indexes both lists by the expected
  // size.
  ASSERT_EQ(printed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(printed[i], expected[i]) << "line " << i + 1;
  const console::Snapshot& s = run.snap("menu");
  EXPECT_EQ(s.text_at(1, 1, 1), "╔");
  EXPECT_EQ(s.attr_at(7, 10), attr(0, 10));
}

// Empty fields are accepted: the name line is then 25 blanks and the space between the names, and
// the signature 75 blanks and that space. The accented names check that columns are counted in
// letters.
INSTANTIATE_TEST_SUITE_P(
    Variants, Letter,
    ::testing::Values(
        LetterCase{"cheque_no_invoice", 1, false, "Anna", "Rossi", "Via Roma 1", "00100 Roma (RM)", ""},
        LetterCase{"postal_with_invoice", 2, true, "Luigi", "Bianchi", "Piazza Duomo 3", "20121 Milano MI", "BNCLGU60A01F205X"},
        LetterCase{"empty_names", 1, false, "", "", "", "", ""},
        LetterCase{"accented", 2, false, "Niccolò", "Pàstena", "Via Città 9", "Forlì", ""}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(Letter, PrinterOffBringsTheMenuBackAndTheHandOverStillWorks) {
  RunOptions options;
  options.printer = "off";
  // Six Downs after the failed print reach the hand-over only if the menu comes back with its
  // first entry selected.
  MenuRun run = run_menu(kToOffer + "keys 1\nkeys n\n" + typed("A") + typed("B") + typed("C") + typed("D") +
                             "key Space\nsnap menu\n" + repeat("key Down\n", 6) + "key Enter\n",
                         options);
  EXPECT_EQ(run.snap("menu").text_at(1, 1, 1), "╔");
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.disk().read("program.bat"), "Type addio.txt\r\n");
}

}  // namespace

namespace {

// A signature too long for column 76: it starts at column 1, and the printer
// breaks what passes column 80.
TEST(Letter, LongSignatureStartsAtColumnOne) {
  struct Case {
    int nome, cognome;
    std::vector<std::string> tail;  // the last printed lines
  };
  // 38 + 37 letters give column 76 - 75 = 1, and the 76 characters fit on one line. 40 + 40 would
  // give -4, so the text starts at column 1; it has 81 characters, and the last B goes to a line
  // of its own.
  const Case cases[] = {
      {38, 37, {std::string(38, 'A') + " " + std::string(37, 'B')}},
      {40, 40, {std::string(40, 'A') + " " + std::string(39, 'B'), "B"}},
  };
  for (const Case& c : cases) {
    const std::string nome(static_cast<std::size_t>(c.nome), 'A'), cognome(static_cast<std::size_t>(c.cognome), 'B');
    MenuRun run = run_menu(kToOffer + "keys 1\nkeys n\n" + typed(nome) + typed(cognome) + typed("Via Roma 1") +
                           typed("00100 Roma") + "key Space\nsnap menu\n");
    const std::vector<std::string> printed = lines_of(read_file(run.disk().printer()));
    // Guards the iterator arithmetic below, which must not step back past the first line.
    ASSERT_GE(printed.size(), c.tail.size());
    const std::vector<std::string> tail(printed.end() - static_cast<std::ptrdiff_t>(c.tail.size()), printed.end());
    EXPECT_EQ(tail, c.tail) << c.nome << " + " << c.cognome;
    EXPECT_EQ(run.snap("menu").text_at(1, 1, 1), "╔");
  }
}

}  // namespace
