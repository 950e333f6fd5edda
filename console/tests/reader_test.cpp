// What the reader says after a key, from the screens before and after.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/machine.h"
#include "console/reader.h"

namespace {

using console::ReadableScreen;

constexpr std::uint8_t kPage = 0x1E;       // yellow on blue
constexpr std::uint8_t kHighlight = 0x20;  // black on green

// A screen of rows (CP437 as the code writes them with \xNN), on the page's colours.
ReadableScreen screen_of(const std::vector<std::string>& rows) {
  ReadableScreen s;
  for (auto& row : s.cells)
    for (auto& cell : row) cell = console::Cell{' ', kPage};
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size() && c < 80; ++c)
      s.cells[r][c].ch = static_cast<std::uint8_t>(rows[r][c]);
  return s;
}

void paint(ReadableScreen& s, int row, int from, int to, std::uint8_t attr) {
  for (int c = from; c < to; ++c) s.cells[row][c].attr = attr;
}

// A menu beside an advert, parted by a vertical line (0xB3).
const std::vector<std::string> kMenu = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA  Primo     \xB3 Pubblicita'",
    "\xBA  Secondo   \xB3 a colori",
    "\xBA  FINE      \xB3",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};

TEST(Reader, ANewPageIsSaidWholeTheHighlightedEntryFirst) {
  ReadableScreen menu = screen_of(kMenu);
  paint(menu, 1, 3, 11, kHighlight);
  EXPECT_EQ(console::words_for(nullptr, menu), "Primo\nPubblicita'\nSecondo\na colori\nFINE\n");
}

TEST(Reader, WhatIsSaidFirstOfANewPage) {
  constexpr std::uint8_t kHeading = 0x40;  // black on red
  const std::vector<std::string> page = {"Il conto torna per tutti", "", "     Vecchiaia    Anzianita'",
                                         "     15 anni      35 anni", "", "  Scegli  Primo  Secondo", "",
                                         "  Nome Mario"};
  const struct {
    const char* what;
    std::vector<int> headings;  // rows whose two words are in the headings' colours
    int entry_row;              // the entry highlighted in the menu's colours, -1 none
    std::uint8_t entry_colours;
    bool typing;                // the cursor is on the field
    const char* first;
  } cases[] = {
      {"the menu's highlighted entry", {}, 5, kHighlight, false, "Primo"},
      {"two headings in a highlight's colours mark words, not a choice", {2}, -1, 0, false,
       "Il conto torna per tutti"},
      {"the entry beside headings in colours of their own", {2, 3}, 5, kHighlight, false, "Primo"},
      {"the field being typed into before any highlight", {2}, 5, kHighlight, true, "Nome Mario"},
  };
  for (const auto& c : cases) {
    ReadableScreen s = screen_of(page);
    for (int row : c.headings) {
      paint(s, row, 5, 14, kHeading);
      paint(s, row, 18, 28, kHeading);
    }
    if (c.entry_row >= 0) paint(s, c.entry_row, 9, 16, c.entry_colours);
    s.cursor_visible = c.typing;
    s.cursor_row = 8;
    s.cursor_col = 13;
    const std::string said = console::words_for(nullptr, s);
    EXPECT_EQ(said.substr(0, said.find('\n')), c.first) << c.what << ":\n" << said;
  }
}

TEST(Reader, OnlyWhatChangedIsSaidAfterwards) {
  ReadableScreen before = screen_of(kMenu);
  paint(before, 1, 3, 11, kHighlight);
  ReadableScreen after = before;
  paint(after, 1, 3, 11, kPage);
  paint(after, 2, 3, 11, kHighlight);
  // The entry moved to first, then the one left; the advert beside them is not said.
  EXPECT_EQ(console::words_for(&before, after), "Secondo\nPrimo\n");
  EXPECT_EQ(console::words_for(&after, after), "") << "nothing changed, nothing is said";
}

TEST(Reader, TheFieldBeingTypedIntoIsSaidFirstWithItsLabel) {
  const std::vector<std::string> form = {"     Nome Mario", "  Cognome", "Indirizzo", "", "",
                                          "Inserisci i tuoi dati", "anagrafici"};
  ReadableScreen before = screen_of(form);
  ReadableScreen after = screen_of({"     Nome Mario", "  Cognome R", "Indirizzo", "", "",
                                    "Premi M per tornare", "anagrafici"});
  after.cursor_visible = true;
  after.cursor_row = 2;
  after.cursor_col = 12;
  EXPECT_EQ(console::words_for(&before, after), "Cognome R\nPremi M per tornare\n");
}

TEST(Reader, AScreenMostlyRedrawnIsANewPage) {
  const ReadableScreen before = screen_of({"Domanda 1", "Il simbolo del ferro?", "", "Risposta:", "Livello 1"});
  // half of what shows changed: those rows only
  const ReadableScreen half = screen_of({"Domanda 2", "Il simbolo del rame?", "", "Risposta:", "Livello 1"});
  EXPECT_EQ(console::words_for(&before, half), "Domanda 2\nIl simbolo del rame?\n");
  // more than half: the whole page again
  const ReadableScreen most = screen_of({"Domanda 2", "Il simbolo del rame?", "", "Risposta (1-3):", "Livello 1"});
  EXPECT_EQ(console::words_for(&before, most), "Domanda 2\nIl simbolo del rame?\nRisposta (1-3):\nLivello 1\n");
  // a mode of its own is always a new page
  ReadableScreen graphics = half;
  graphics.mode = console::VideoMode::graphics;
  graphics.columns = 40;
  EXPECT_EQ(console::words_for(&half, graphics), "Domanda 2\nIl simbolo del rame?\nRisposta:\nLivello 1\n");
}

TEST(Reader, TheGraphicsScreenSaysWhatWasPrintedOnIt) {
  console::MachineState state;
  console::reset_state(state, 640, false);
  state.mode = console::VideoMode::graphics;
  state.columns = 40;
  const char* status = "Zoom: premi INVIO";
  for (std::size_t c = 0; c < std::strlen(status); ++c) state.graphics_text[24][c] = {static_cast<std::uint8_t>(status[c]), 3};
  state.text[0][0].ch = 'X';  // the text screen behind is not shown
  const ReadableScreen s = console::readable_screen(state);
  EXPECT_EQ(s.columns, 40);
  EXPECT_FALSE(s.cursor_visible);
  EXPECT_EQ(console::words_for(nullptr, s), "Zoom: premi INVIO\n");
}

// A voice that notes what it was told.
struct NotedVoice : console::SpeechEngine {
  std::vector<std::string>* noted;
  explicit NotedVoice(std::vector<std::string>* n) : noted(n) {}
  void say(const std::string& utf8) override { noted->push_back("say " + utf8); }
  void stop() override { noted->push_back("stop"); }
};

TEST(Reader, EachChangeIsSaidOnceAndANewKeyCutsItOff) {
  console::Settings settings;
  settings.keys_script = "keys a\nkeys b\nkey Enter\n";
  std::vector<std::string> noted;
  console::Machine m(settings, "reader");
  console::ScreenReader reader(m, std::make_unique<NotedVoice>(&noted));
  m.keyboard().watch(&reader);
  console::run_on(m, [](console::Machine& machine) {
    machine.screen().print_at(1, 1, "Pronto");
    machine.keyboard().wait();  // said: Pronto; cut off by a
    machine.screen().print_at(2, 1, "uno");
    machine.keyboard().wait();  // said: uno; cut off by b
    machine.keyboard().wait();  // nothing changed: nothing said, nothing to cut off
    return 0;
  });
  EXPECT_EQ(noted, (std::vector<std::string>{"say Pronto\n", "stop", "say uno\n", "stop"}));
  EXPECT_EQ(console::last_words(m.state()), "");
}

}  // namespace
