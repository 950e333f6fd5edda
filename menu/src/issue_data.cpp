/*
 * Holds the content of one issue as constant data and hands it out through small functions. The
 * larger tables are local statics, built on the first call and kept to the end of the program, so
 * the references returned stay valid; their texts are views of string literals. Position carries
 * meaning here, since program entries and advert lines are found by index.
 */
#include "issue_data.h"

namespace menu {

// The subscription and farewell entries must stay last, in this order, because kSubscriptionEntry
// and kLast are counted back from kEntries. A new program goes above them, and kEntries grows with
// it.
const ProgramTable& program_table() {
  static const ProgramTable table{{
      {"Il clinico             ", "0", "clinico", "", "", "", "512", "1"},
      {"Didattica: Elemquiz    ", "1", "elemquiz", "", "", "", "256", "0"},
      {"Letfermo               ", "0", "letfermo", "", "", "", "256", "0"},
      {"Insiemi di Mandelbrot  ", "1", "plotfrac", "", "", "", "256", "0"},
      {"Quiescor               ", "0", "prevo", "", "", "", "256", "0"},
      {"Abbonamento automatico ", "", "", "", "", "", "", ""},
      {"FINE                   ", "", "", "", "", "", "", ""},
  }};
  return table;
}

IssueInfo issue_info() { return {5, "Novembre- Dicembre '89"}; }

// Slot 0 is left empty so that the numbering starts at 1: 1 + 17 + 16 makes the 34 slots. A line
// left out would shift the later ones up and leave an empty slot at the end, without a compile
// error.
const AdvertText& advert_text() {
  // Two adverts: slots 1-17 and 18-33; the empty slots part the blocks.
  static const AdvertText text{{
      "",
      // 1-17: an image scanner and its distributor
      "SCANNER MANUALE PER IL TUO TR 5",
      "Porta sullo schermo fotografie,",
      "disegni e pagine di giornale:",
      "400 punti per pollice e 32 toni",
      "di grigio, in una sola passata.",
      "",
      "Programma di ritocco compreso,",
      "per schede grafiche CGA e mono.",
      "Solo L. 590.000 IVA inclusa.",
      "",
      "Distributore esclusivo per l'Italia",
      "SCANDISCO Srl",
      "",
      "Via dei Tessitori 27, 40127 Bologna",
      "",
      "Tel. 051/000 00 01",
      "Fax 051/000 00 02",
      // 18-33: a software publisher's catalogue
      "",
      "CONTAFACILE - i conti di casa",
      "MAGAZZINO 2 - scorte e fatture",
      "PAGHE TR - cedolini e contributi",
      "SCRIVITUTTO - videoscrittura",
      "SCHEDARIO PIU' - archivi su disco",
      "",
      "",
      "",
      "",
      "EDIZIONI SOFTORRE",
      "il programma giusto, subito",
      "Corso Moncalvo 112",
      "10131 Torino",
      "Tel. 011/000 00 03",
      "Fax 011/000 00 04",
  }};
  return text;
}

const PublisherAddress& publisher_address() {
  static const PublisherAddress address{
      "Via dei Ciclamini, 14",
      "20146 Milano",
      "Via dei Ciclamini 14",
      "20146 MILANO",
      "00123456",
  };
  return address;
}

std::string_view version_author() { return "Aldo Quercetani"; }

// Looks for the field inside "0 ", not the other way round. An empty field is found at position 0
// and so is not set; "1" is not found and is set.
bool field_is_set(std::string_view field) { return std::string_view("0 ").find(field) == std::string_view::npos; }

}  // namespace menu
