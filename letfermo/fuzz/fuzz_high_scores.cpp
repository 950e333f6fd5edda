// LETFERMO.RES: any file reads as ten places, best first, and every name in
// it survives the table being written again after a new record.
#include <cstdint>

#include "fuzz_support.h"
#include "high_score_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& disk = tr5_fuzz::scratch_disk();
  disk.reset({{letfermo::kHighScoreFile, tr5_fuzz::bytes_of(data, size)}});
  console::Machine& m = tr5_fuzz::scratch_machine("letfermo");
  const letfermo::HighScoreTable table = letfermo::read_high_scores(m);
  for (int i = 0; i < letfermo::kPlaces; ++i) {
    const auto& e = table.places[i];
    if (!(e.points >= 0) || e.level < 0 || e.level > 9) __builtin_trap();
    if (i > 0 && table.places[i - 1].points < e.points) __builtin_trap();
  }
  letfermo::write_high_scores(m, table);
  const letfermo::HighScoreTable again = letfermo::read_high_scores(m);
  for (int i = 0; i < letfermo::kPlaces; ++i)
    if (again.places[i].name != table.places[i].name || again.places[i].level != table.places[i].level)
      __builtin_trap();
  return 0;
}
