// Speed and memory of the console's services.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "console/machine.h"
#include "console/numbers.h"
#include "console/snapshot.h"
#include "console/speaker.h"

extern char** environ;

namespace {

console::Settings quiet() { return console::Settings{}; }

void PrintOneCharacter(benchmark::State& state) {
  console::Machine m(quiet(), "bench");
  auto& s = m.screen();
  for (auto _ : state) {
    // Puts the cursor back before every print, so each pass writes the same cell. Without it the
    // text would move on along the row, and the passes would no longer time the same work.
    s.locate(12, 40);
    s.print("x");
  }
}
BENCHMARK(PrintOneCharacter);

void FullTextRedraw(benchmark::State& state) {
  console::Machine m(quiet(), "bench");
  auto& s = m.screen();
  const std::string row(80, '#');
  for (auto _ : state) {
    for (int r = 1; r <= 25; ++r) s.print_at(r, 1, row);
  }
  // 25 rows of 80 characters make the 2000 items of one pass, so the reported rate is in
  // characters, not in redraws.
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(FullTextRedraw)->Unit(benchmark::kMicrosecond);

void PixelSet(benchmark::State& state) {
  console::Machine m(quiet(), "bench");
  auto& s = m.screen();
  s.set_mode(console::VideoMode::graphics);
  int x = 0, y = 0;
  for (auto _ : state) {
    s.pset(x, y, x & 3);
    // Walks the 320 x 200 screen row by row and starts again at the top left after 64000 pixels:
    // from (319, 199), x becomes 0 and y becomes 200 % 200 = 0. The coordinates therefore stay on
    // the screen however many passes the library asks for.
    if (++x == 320) x = 0, y = (y + 1) % 200;
  }
}
BENCHMARK(PixelSet);

void StatusLineInGraphics(benchmark::State& state) {
  console::Machine m(quiet(), "bench");
  auto& s = m.screen();
  s.set_mode(console::VideoMode::graphics);
  int px = 1, py = 1;
  for (auto _ : state) {
    s.print_at(24, 27, console::format_using("X=###  Y=###", {px, py}));
    // Both numbers stay within 1 to 195, so they fit the three places of the mask, and the text
    // differs from one pass to the next. After px = 195 comes px = 1 with the next py; py = 195
    // gives 195 % 195 + 1 = 1.
    if (++px > 195) px = 1, py = py % 195 + 1;
  }
}
BENCHMARK(StatusLineInGraphics);

// A mask read afresh each time: more masks than its cache keeps.
void MaskReadAfresh(benchmark::State& state) {
  static const char* const kMasks[] = {"X=###  Y=###", "##,###.## ##", "L. ##,###,### #", "_### ###", ".#### ##",
                                       "##.## % ##",   "Livello ## #", "#### ####",       "P =### ##", "##.# ##.#"};
  std::size_t i = 0;
  // Taking the masks in turn means that one comes round again only after the nine others have been
  // used.
  for (auto _ : state) benchmark::DoNotOptimize(console::format_using(kMasks[i++ % 10], {1234.5, 7}));
}
BENCHMARK(MaskReadAfresh);

// A tune of elemquiz's kind read into its tones.
void MusicParse(benchmark::State& state) {
  for (auto _ : state) {
    // Built anew in each pass, so nothing a tune leaves in the state can carry over into the next
    // reading of it.
    console::MusicState music;
    benchmark::DoNotOptimize(console::parse_music("T120 L8 O3 MLC D E F G4 A B > C2 < MN P8 N40 N0 E-8. F#16 MS G+", music));
  }
}
BENCHMARK(MusicParse);

// The snapshot PNG's pixels (before compression), of a text and a graphics screen.
void SnapshotPicture(benchmark::State& state) {
  console::Machine m(quiet(), "bench");
  auto& s = m.screen();
  // The argument chooses the screen: 0 fills the text screen, with rows of B to Z, and 1 a
  // graphics screen with diagonal stripes of all four values. Filling is done before the timed
  // loop, so only the rendering counts.
  if (state.range(0)) {
    s.set_mode(console::VideoMode::graphics);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) s.pset(x, y, (x + y) & 3);
  } else {
    for (int r = 1; r <= 25; ++r) s.print_at(r, 1, std::string(80, static_cast<char>('A' + r)));
  }
  for (auto _ : state) {
    int w = 0, h = 0;
    benchmark::DoNotOptimize(console::render_rgb(m.state(), w, h));
  }
}
BENCHMARK(SnapshotPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void KeyboardPollEmpty(benchmark::State& state) {
  console::Settings s;
  s.keys_script = "wait 1000000000\n";  // the script never runs out meanwhile
  console::Machine m(s, "bench");
  for (auto _ : state) benchmark::DoNotOptimize(m.keyboard().poll());
}
BENCHMARK(KeyboardPollEmpty);

// A program's start to its first screen: the test card, run as a process
// on the headless display with no key script, ends at its first key wait.
void ProgramStartToFirstScreen(benchmark::State& state) {
  const std::string program = TR5_TESTCARD_PATH;
  long peak_kb = 0;
  for (auto _ : state) {
    pid_t pid;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // Named strings, because envp needs writable characters that live until the spawn. The child
    // gets these three variables and nothing of the bench's own environment.
    std::string display = "TR5_DISPLAY=headless", snaps = "TR5_SNAPSHOTS=", tmp = "TMPDIR=/tmp";
    char* envp[] = {display.data(), snaps.data(), tmp.data(), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp) != 0) {
      state.SkipWithError("cannot start the test card");
      return;
    }
    int status;
    rusage usage{};
    // Blocks until the child ends, so a pass lasts from spawn to exit, and reaps it. The usage
    // filled in is that of this one child, which keeps the bench's own memory out of the peak.
    wait4(pid, &status, 0, &usage);
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
}
// Wall time is used because the work happens in another process, whose CPU time the bench's own
// clock would not include.
BENCHMARK(ProgramStartToFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
