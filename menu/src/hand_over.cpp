// The requirements check, its warning, and the hand-over through program.bat.
#include "console/numbers.h"
#include "launcher.h"

namespace menu {
namespace {

constexpr const char* kBatchFile = "program.bat";
constexpr double kLoadingPause = 2;

void write_batch(Launcher& l, std::initializer_list<std::string_view> lines) {
  console::OutputFile file = l.m.disk().create(kBatchFile);
  for (std::string_view line : lines) file.write_line(line);
  file.close();
}

// Length of the title without trailing blanks, judged on its first 22 characters.
int title_length(std::string_view title) {
  // A title is padded to 23 characters, so the blanks are cut before counting: "Letfermo" gives 8,
  // a title of blanks gives 0.
  std::string head = console::text_left(title, 22);
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return static_cast<int>(console::text_length(head));
}

void show_loading(Launcher& l, const ProgramEntry& entry) {
  console::Screen& s = l.m.screen();
  s.color(l.colours.warning, l.colours.background);
  s.print_line_at(8, 35, "  CARICO  ");
  const int n = title_length(entry.title);
  // Centres the title on column 40. 8 characters start at column 36; 19 characters give 30.5,
  // which rounds to the even 30.
  s.print_line_at(9, round_even(40 - n / 2.0), console::text_left(entry.title, static_cast<std::size_t>(n)));
  s.print_line_at(11, 25, "Sono necessari almeno:");
  s.print_line_at(12, 25, std::string(entry.ram_kb) + " Kbyte di RAM");
  if (field_is_set(entry.uses_printer)) s.print_line_at(13, 25, "Stampante 80 colonne (opz.)");
  // Starts from the cursor row, since the printer line is not always there, and blanks what an
  // earlier text may have left down to row 16.
  for (int row = s.row(); row <= 16; ++row) s.print_line_at(row, 25, blanks(31));
}

}  // namespace

// Memory is checked before graphics, and the first requirement not met decides the warning, so one
// warning at most is shown. Exactly the memory asked for is enough: 256 against 256 passes.
Next RequirementsCheck(Launcher& l, int entry) {
  const ProgramEntry& e = l.table[static_cast<std::size_t>(entry)];
  if (console::value_of(e.ram_kb) > l.facts.available_kb)
    return RequirementWarning(l, entry, std::string(e.ram_kb) + " Kbyte di RAM", "");
  if (field_is_set(e.needs_graphics) && l.facts.startup_mono != 0)
    return RequirementWarning(l, entry, "l'interfaccia grafi-", "ca:");
  PopupBox(l, 7, 22, 17, 58);
  return {Page::HandOver, entry};
}

Next RequirementWarning(Launcher& l, int entry, const std::string& e, const std::string& g) {
  PopupBox(l, 7, 22, 17, 58);
  console::Screen& s = l.m.screen();
  s.color(31, l.colours.background);
  s.print_line_at(8, 35, "ATTENZIONE");
  s.color(15, l.colours.background);
  s.print_line_at(10, 25, "Il programma selezionato ri-");
  s.print_line_at(11, 25, "chiede " + e);
  s.print_line_at(12, 25, g + "se il vostro computer non");
  s.print_line_at(13, 25, "la possiede non e' possibile");
  s.print_line_at(14, 25, "eseguirlo.");
  s.print_line_at(15, 25, "RETURN per eseguire il programma");
  s.print_line_at(16, 25, "ESC per tornare al menu'");
  // Drops keys typed before the warning appeared; a RETURN left over from the menu would otherwise
  // start the program unseen.
  l.m.keyboard().flush();
  for (;;) {
    const console::Key key = l.m.keyboard().wait();
    if (key.code == 13) {
      // The same box as RequirementsCheck draws when all is well, since HandOver prints its
      // loading text inside it on both paths.
      PopupBox(l, 7, 22, 17, 58);
      return {Page::HandOver, entry};
    }
    if (key.code == 27) return {Page::MenuScreen};
  }
}

// Can run twice for one entry: WriteProtectWarning leads back here, and the whole hand-over, batch
// file and settings included, is then done again.
Next HandOver(Launcher& l, int entry) {
  console::Screen& s = l.m.screen();
  l.m.keyboard().flush();
  s.color(l.colours.clear, l.colours.background);
  if (entry == kLast) {
    write_batch(l, {"Type addio.txt"});
    s.color(l.colours.farewell, l.colours.background);
    s.clear();
  } else {
    const ProgramEntry& e = l.table[static_cast<std::size_t>(entry)];
    show_loading(l, e);
    // A batch file runs its lines in order, so tr5 comes up again once the chosen program has
    // ended. The farewell entry has no such line and ends there.
    write_batch(l, {"ECHO Ancora un attimo", e.command, "tr5"});
    s.color(l.colours.page, l.colours.background);
    l.m.keyboard().wait_for(kLoadingPause);
  }
  save_settings(l);
  l.m.disk().close_all();
  s.clear();
  return {Page::end};
}

Next WriteProtectWarning(Launcher& l, int entry) {
  console::Screen& s = l.m.screen();
  s.color(l.colours.warning, l.colours.background);
  PopupBox(l, 7, 22, 17, 58);
  s.print_line_at(8, 35, "ATTENZIONE");
  static constexpr std::string_view lines[] = {
      "Perche' i programmi contenuti", "in  questo  disco  funzionino", "correttamente occorre che  il",
      "disco non sia protetto  dalla", "scrittura.", "Togliete la protezione quindi",
      "premete un tasto qualsiasi.",
  };
  int row = 10;
  for (std::string_view line : lines) s.print_line_at(row++, 25, line);
  l.m.keyboard().wait();
  // 30 blanks from column 25 cover the heading and the text but stop short of the frame at column
  // 58.
  for (int r = 8; r <= 16; ++r) s.print_at(r, 25, blanks(30));
  // Closes what the failed attempt may have left open before HandOver creates the batch file
  // again.
  l.m.disk().close_all();
  return {Page::HandOver, entry};
}

}  // namespace menu
