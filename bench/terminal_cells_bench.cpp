// The graphics screen in terminal cells: our own painter (paint_picture)
// against the symbols chafa picks, in quadrants, sextants and Braille. First
// how faithful the cells are on the disk's own graphics screens, then the
// time a picture takes.
//
// Faithful: of the screen's pixels outside the printed letters (which both
// show as letters), the share whose colour the cells show at that pixel's
// place; the same for the one-pixel details (a pixel unlike both its
// neighbours across or down) and for the plotfrac cursor and zoom window,
// the lines the user steers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/picture.h"
#include "console/snapshot.h"
#include "console/testing.h"
#include "elemquiz.h"
#include "plotfrac.h"
#include "terminal/terminal_cells.h"

#include <chafa.h>

namespace {

using namespace console;
using namespace console::terminal;

struct Screen {
  std::string name;
  std::unique_ptr<console::testing::HeadlessProgram> run;  // its machine shows the screen
  std::vector<bool> steered;  // the cursor's and zoom window's pixels
  const MachineState& state() const { return run->machine().state(); }
};

std::vector<Screen> g_screens;

// The screen a program shows once it has played `script`; `overview`: it
// is plotfrac's overview, with the cursor or the zoom window on it.
Screen program_screen(const std::string& name, const std::string& program, const std::string& script,
                      bool on_overview = false) {
  Screen s;
  s.name = name;
  s.run = std::make_unique<console::testing::HeadlessProgram>(program,
                                                             program == "plotfrac" ? plotfrac::run : elemquiz::run);
  auto& run = *s.run;
  for (const char* file : {"GRAFICO", "elemquiz.img", "livello.01"}) run.disk().install_shipped(file);
  run.run(script);
  s.steered.assign(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight, false);
  if (on_overview) {
    // The figure is the overview picture but where the cursor or window is.
    GraphicsBuffer overview{};
    decode_picture(run.disk().read("GRAFICO"), overview);
    for (int y = 0; y < kGraphicsHeight; ++y)
      for (int x = 0; x < 200; ++x)
        s.steered[static_cast<std::size_t>(y) * kGraphicsWidth + x] =
            pixel_value(s.state().graphics, x, y) != pixel_value(overview.data(), x, y);
  }
  return s;
}

void load_screens() {
  const std::string to_overview = "key Down\nkey Enter\n";
  std::string to_edge;
  for (int i = 0; i < 40; ++i) to_edge += "key Right\n";
  for (int i = 0; i < 90; ++i) to_edge += "key Down\n";
  g_screens.push_back(program_screen("plotfrac overview, cursor", "plotfrac", to_overview + to_edge, true));
  g_screens.push_back(program_screen("plotfrac overview, zoom window", "plotfrac",
                                     to_overview + to_edge + "keys B\nkeys EEEEEE\n", true));
  g_screens.push_back(program_screen("plotfrac figure, status line", "plotfrac",
                                     to_overview + to_edge + "keys B\nkeys EEEE\nkey Enter\n"));
  g_screens.push_back(program_screen("elemquiz title picture", "elemquiz", ""));
}

// Which parts of a cell its character covers with the foreground colour:
// `rows` x 2 parts, bit i row by row from the top left.
struct Shape {
  int rows = 1;
  int mask = 0;
};

const std::map<char32_t, Shape>& shapes() {
  static const std::map<char32_t, Shape> all = [] {
    std::map<char32_t, Shape> m;
    for (int mask = 0; mask < 16; ++mask) m[quadrant_character(mask)] = {2, mask};
    for (int mask = 0; mask < 64; ++mask) m.emplace(sextant_character(mask), Shape{3, mask});
    for (int mask = 0; mask < 256; ++mask) m.emplace(braille_character(mask), Shape{4, mask});
    m[U'\u2800'] = {1, 0};
    return m;
  }();
  return all;
}

struct Fidelity {
  long pixels = 0, kept = 0;
  long detail = 0, detail_kept = 0;
  long steered = 0, steered_kept = 0;
  long unknown_symbols = 0;
};

// The colour the cells show at the middle of pixel (x, y); -1 for a
// character whose shape is not known here.
int shown_colour(const TermScreen& t, const CellRect& area, int x, int y) {
  const double fx = (x + 0.5) * area.cols / kGraphicsWidth, fy = (y + 0.5) * area.rows / kGraphicsHeight;
  const int c = static_cast<int>(fx), r = static_cast<int>(fy);
  const TermCell& cell = t.at(area.row + r, area.col + c);
  const auto it = shapes().find(cell.ch);
  if (it == shapes().end()) return -1;
  const int part = static_cast<int>((fy - r) * it->second.rows) * 2 + ((fx - c) < 0.5 ? 0 : 1);
  return it->second.mask >> part & 1 ? cell.fg : cell.bg;
}

Fidelity fidelity(const Screen& s, const TermScreen& t, const CellRect& area) {
  Fidelity f;
  const auto colours = pixel_colours(s.state());
  auto value = [&](int x, int y) { return pixel_value(s.state().graphics, x, y); };
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) {
      if (s.state().glyph_intact[y / 8][x / 8]) continue;
      const int v = value(x, y);
      const int shown = shown_colour(t, area, x, y);
      f.unknown_symbols += shown < 0;
      const bool kept = shown == colours[static_cast<std::size_t>(v)];
      ++f.pixels;
      f.kept += kept;
      const bool across = x > 0 && x + 1 < kGraphicsWidth && value(x - 1, y) != v && value(x + 1, y) != v;
      const bool down = y > 0 && y + 1 < kGraphicsHeight && value(x, y - 1) != v && value(x, y + 1) != v;
      if (across || down) {
        ++f.detail;
        f.detail_kept += kept;
      }
      if (s.steered[static_cast<std::size_t>(y) * kGraphicsWidth + x]) {
        ++f.steered;
        f.steered_kept += kept;
      }
    }
  return f;
}

// chafa's canvas in symbol mode, the symbols of a class (a font with
// sextants or Braille has the quadrants and halves too), its colours
// brought to the nearest of the screen's four.
class ChafaPainter {
 public:
  explicit ChafaPainter(CellSymbols symbols) {
    map_ = chafa_symbol_map_new();
    int tags = CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_HALF;
    if (symbols == CellSymbols::sextant) tags |= CHAFA_SYMBOL_TAG_SEXTANT;
    if (symbols == CellSymbols::braille) tags |= CHAFA_SYMBOL_TAG_BRAILLE;
    chafa_symbol_map_add_by_tags(map_, static_cast<ChafaSymbolTags>(tags));
    config_ = chafa_canvas_config_new();
    chafa_canvas_config_set_canvas_mode(config_, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_symbol_map(config_, map_);
    chafa_canvas_config_set_dither_mode(config_, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config_, FALSE);
    chafa_canvas_config_set_color_space(config_, CHAFA_COLOR_SPACE_RGB);
  }
  ~ChafaPainter() {
    if (canvas_) chafa_canvas_unref(canvas_);
    chafa_canvas_config_unref(config_);
    chafa_symbol_map_unref(map_);
  }
  ChafaPainter(const ChafaPainter&) = delete;
  ChafaPainter& operator=(const ChafaPainter&) = delete;

  void paint(const MachineState& s, TermScreen& t, const CellRect& area) {
    if (!canvas_ || !(area == canvas_cells_)) {
      if (canvas_) chafa_canvas_unref(canvas_);
      chafa_canvas_config_set_geometry(config_, area.cols, area.rows);
      canvas_ = chafa_canvas_new(config_);
      canvas_cells_ = area;
    }
    const auto colours = pixel_colours(s);
    Rgb rgb[4];
    for (int i = 0; i < 4; ++i) rgb[i] = cga_colour(colours[static_cast<std::size_t>(i)]);
    pixels_.resize(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight * 3);
    std::uint8_t* p = pixels_.data();
    for (int y = 0; y < kGraphicsHeight; ++y)
      for (int x = 0; x < kGraphicsWidth; ++x, p += 3) {
        const Rgb c = rgb[pixel_value(s.graphics, x, y)];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
      }
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, pixels_.data(), kGraphicsWidth, kGraphicsHeight,
                                 kGraphicsWidth * 3);
    auto nearest = [&](int packed) {
      int best = 0, best_d = 1 << 30;
      for (int i = 0; i < 4; ++i) {
        const int dr = ((packed >> 16) & 255) - rgb[i].r, dg = ((packed >> 8) & 255) - rgb[i].g,
                  db = (packed & 255) - rgb[i].b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best_d) best = i, best_d = d;
      }
      return static_cast<std::uint8_t>(colours[static_cast<std::size_t>(best)]);
    };
    for (int r = 0; r < area.rows; ++r)
      for (int c = 0; c < area.cols; ++c) {
        int fg = 0, bg = 0;
        chafa_canvas_get_colors_at(canvas_, c, r, &fg, &bg);
        const char32_t ch = chafa_canvas_get_char_at(canvas_, c, r);
        t.at(area.row + r, area.col + c) = TermCell{ch, nearest(std::max(fg, 0)), nearest(std::max(bg, 0)), false};
      }
  }

 private:
  ChafaSymbolMap* map_ = nullptr;
  ChafaCanvasConfig* config_ = nullptr;
  ChafaCanvas* canvas_ = nullptr;
  CellRect canvas_cells_;
  std::vector<std::uint8_t> pixels_;
};

struct Painter {
  const char* name;
  CellSymbols symbols;
  bool chafa;
};

// Paints pictures as `p` does.
class Painting {
 public:
  explicit Painting(const Painter& p) : symbols_(p.symbols) {
    if (p.chafa) chafa_ = std::make_unique<ChafaPainter>(p.symbols);
  }
  // The picture of `s` in a terminal of `cols` x `rows`; `area` the cells it takes.
  TermScreen picture(const MachineState& s, int cols, int rows, CellRect& area) {
    TermScreen t;
    t.cols = cols;
    t.rows = rows;
    t.cells.assign(static_cast<std::size_t>(cols) * rows, TermCell{});
    area = graphics_cells(cols, rows);
    if (chafa_)
      chafa_->paint(s, t, area);
    else
      paint_picture(s, t, area, symbols_);
    return t;
  }

 private:
  CellSymbols symbols_;
  std::unique_ptr<ChafaPainter> chafa_;
};

const Painter kPainters[] = {
    {"ours quadrant", CellSymbols::quadrant, false}, {"chafa quadrant", CellSymbols::quadrant, true},
    {"ours sextant", CellSymbols::sextant, false},   {"chafa sextant", CellSymbols::sextant, true},
    {"ours braille", CellSymbols::braille, false},   {"chafa braille", CellSymbols::braille, true},
};

struct Size {
  const char* name;
  int cols, rows;
};
const Size kSizes[] = {{"80x25", 80, 25}, {"200x60", 200, 60}, {"400x130", 400, 130}};

std::string percent(long part, long whole) {
  char buf[32];
  if (whole == 0) return "     -";
  std::snprintf(buf, sizeof buf, "%5.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return buf;
}

void print_fidelity() {
  std::printf("Pixels whose colour the cells show: all / one-pixel details / cursor and window lines\n");
  for (const Screen& s : g_screens) {
    std::printf("\n%s\n", s.name.c_str());
    for (const Size& size : kSizes) {
      for (const Painter& p : kPainters) {
        Painting painting(p);
        CellRect area;
        const TermScreen t = painting.picture(s.state(), size.cols, size.rows, area);
        const Fidelity f = fidelity(s, t, area);
        std::printf("  %-8s %-15s %s  %s  %s%s\n", size.name, p.name, percent(f.kept, f.pixels).c_str(),
                    percent(f.detail_kept, f.detail).c_str(), percent(f.steered_kept, f.steered).c_str(),
                    f.unknown_symbols ? "  (symbols of unknown shape)" : "");
      }
    }
  }
  std::printf("\n");
  std::fflush(stdout);
}

// The picture of the zoom window screen, as each frame that changes it
// paints it (chafa on all the threads it starts: the process's time).
void BM_Picture(benchmark::State& st, Painter p, Size size) {
  Painting painting(p);
  const MachineState& screen = g_screens[1].state();
  CellRect area;
  for (auto _ : st) {
    TermScreen t = painting.picture(screen, size.cols, size.rows, area);
    benchmark::DoNotOptimize(t.cells.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  load_screens();
  print_fidelity();
  for (const Size& size : kSizes)
    for (const Painter& p : kPainters)
      benchmark::RegisterBenchmark((std::string("Picture/") + p.name + "/" + size.name).c_str(), BM_Picture, p, size)
          ->Unit(benchmark::kMicrosecond)
          ->MeasureProcessCPUTime()
          ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
