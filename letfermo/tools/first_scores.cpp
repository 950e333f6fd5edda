// Writes the high-score file shipped on the disk, with the game's own writer:
//   letfermo_first_scores DIR
#include <cstdio>

#include "console/machine.h"
#include "high_score_pages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "use: letfermo_first_scores DIR\n");
    return 2;
  }
  console::Settings settings;
  settings.display = console::DisplayKind::headless;
  // The file goes into the directory named on the command line, so this has to be set before the
  // machine is made.
  settings.disk_dir = argv[1];
  console::Machine m(settings, "letfermo");

  letfermo::HighScoreTable table;
  const letfermo::HighScoreEntry first[] = {
      {"Marco", 230, 4}, {"Giulia", 184, 3}, {"Luca", 152, 3}, {"Francesca", 96, 2}, {"Paolo", 64, 1},
  };
  // The entries are listed from the highest points down and fill the table from index 0; the
  // places after them keep their default values.
  int place = 0;
  for (const auto& e : first) table.places[place++] = e;
  return console::run_on(m, [&](console::Machine& machine) {
    letfermo::write_high_scores(machine, table);
    return 0;
  });
}
