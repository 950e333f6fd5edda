#include "terminal_image.h"

#include <zlib.h>

#include <algorithm>

#include "console/picture.h"
#include "console/snapshot.h"

namespace console::terminal {

namespace {
// xterm shows sixel images up to 1000 x 1000 pixels and cuts larger ones.
constexpr int kMaxSixelWidth = 1000;
constexpr int kMaxSixelHeight = 750;
// Bytes of base64 a kitty command carries at most.
constexpr std::size_t kKittyChunk = 4096;

std::string move_to(int row, int col) { return "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; }

// Saved and restored around it, curses finds the cursor where it left it.
std::string at_cursor_kept(const std::string& body) { return body.empty() ? body : "\0337" + body + "\0338"; }

int percent(int v) { return (v * 100 + 127) / 255; }

// A sixel character repeated `count` times.
struct SixelRun {
  std::uint8_t sixel;
  std::size_t count;
};

// The runs as they are sent, repeated with !N where that is shorter,
// trailing empty ones left out; appended to `out` when given. Returns the
// bytes they take.
std::size_t put_runs(std::string* out, const std::vector<SixelRun>& runs) {
  std::size_t end = runs.size(), bytes = 0;
  while (end > 0 && runs[end - 1].sixel == 0) --end;
  for (std::size_t i = 0; i < end; ++i) {
    const std::size_t count = runs[i].count;
    const char ch = static_cast<char>(63 + runs[i].sixel);
    if (count >= 4) {
      bytes += count < 10 ? 3 : count < 100 ? 4 : count < 1000 ? 5 : 6;
      if (out) *out += "!" + std::to_string(count) + ch;
    } else {
      bytes += count;
      if (out) out->append(count, ch);
    }
  }
  return bytes;
}

// One band of up to six pixel rows. The registers are painted one after
// another, each over its own pixels and those of the registers still to
// come, which paint over them: the first is one run, and the order taken
// is the one of fewest bytes. Value v is register `first` + v; `current`
// is the value chosen last, which the band need not choose again.
void put_band(std::string& out, int width, int rows, const std::uint8_t* registers, int first, int& current) {
  const std::size_t w = static_cast<std::size_t>(width);
  // The band as spans of columns alike: each register's sixel in them, a
  // byte each.
  struct Span {
    std::uint32_t sixels;
    std::size_t count;
  };
  std::vector<Span> spans;
  std::uint32_t present_bits = 0;
  for (std::size_t x = 0; x < w; ++x) {
    std::uint32_t column = 0;
    for (int dy = 0; dy < rows; ++dy)
      column |= 1u << ((registers[static_cast<std::size_t>(dy) * w + x] & 3) * 8 + static_cast<unsigned>(dy));
    present_bits |= column;
    if (!spans.empty() && spans.back().sixels == column)
      ++spans.back().count;
    else
      spans.push_back({column, 1});
  }
  unsigned present = 0;
  for (unsigned v = 0; v < 4; ++v)
    if (present_bits >> (8 * v) & 0xFF) present |= 1u << v;
  const std::uint8_t rows_mask = static_cast<std::uint8_t>((1 << rows) - 1);
  // What a register paints after those in `before`: every pixel but theirs.
  std::vector<SixelRun> runs;
  auto paint_after = [&](unsigned before) -> const std::vector<SixelRun>& {
    std::uint32_t taken = 0;
    for (unsigned u = 0; u < 4; ++u)
      if (before >> u & 1) taken |= 0xFFu << (8 * u);
    runs.clear();
    for (const Span& span : spans) {
      std::uint32_t t = span.sixels & taken;
      t |= t >> 16;
      t |= t >> 8;
      const std::uint8_t sixel = static_cast<std::uint8_t>(rows_mask & ~t);
      if (!runs.empty() && runs.back().sixel == sixel)
        runs.back().count += span.count;
      else
        runs.push_back({sixel, span.count});
    }
    return runs;
  };
  // Fewest bytes to have painted the registers of each set, and the
  // register painted last to get there.
  constexpr std::size_t kNone = ~std::size_t{0};
  std::array<std::size_t, 16> best;
  std::array<int, 16> last{};
  best.fill(kNone);
  best[0] = 0;
  for (unsigned set = 0; set < 16; ++set) {
    if (best[set] == kNone || (set & ~present) || set == present) continue;
    const std::size_t paint = put_runs(nullptr, paint_after(set));
    for (int v = 0; v < 4; ++v) {
      if (!(present >> v & 1) || (set >> v & 1)) continue;
      const std::size_t choose = set ? 3 : v == current ? 0 : 2;  // "$#v", "#v" or nothing
      const unsigned next = set | 1u << v;
      if (best[set] + choose + paint < best[next]) best[next] = best[set] + choose + paint, last[next] = v;
    }
  }
  std::array<int, 4> order{};
  int count = 0;
  for (unsigned set = present; set; set &= ~(1u << last[set])) order[static_cast<std::size_t>(count++)] = last[set];
  unsigned before = 0;
  for (int i = count - 1; i >= 0; --i) {
    const int v = order[static_cast<std::size_t>(i)];
    if (before) out += '$';
    if (before || v != current) out += '#' + std::to_string(first + v);
    put_runs(&out, paint_after(before));
    before |= 1u << v;
    current = v;
  }
}

std::string base64(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    const std::uint32_t b = static_cast<std::uint32_t>(bytes[i]) << 16 |
                            (i + 1 < size ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0) |
                            (i + 2 < size ? bytes[i + 2] : 0);
    out += kDigits[b >> 18 & 63];
    out += kDigits[b >> 12 & 63];
    out += i + 1 < size ? kDigits[b >> 6 & 63] : '=';
    out += i + 2 < size ? kDigits[b & 63] : '=';
  }
  return out;
}

// The kitty graphics command `keys` with the pixels `data`, compressed
// where that makes them shorter, in chunks.
std::string kitty_command(std::string keys, const std::vector<std::uint8_t>& data) {
  std::string payload = zlib_base64(data);
  if (payload.empty() || payload.size() >= (data.size() + 2) / 3 * 4)
    payload = base64(data.data(), data.size());
  else
    keys += ",o=z";
  std::string out;
  for (std::size_t at = 0; at == 0 || at < payload.size(); at += kKittyChunk) {
    const bool more = at + kKittyChunk < payload.size();
    out += "\033_G";
    out += at == 0 ? keys + "," : std::string("q=2,");
    out += more ? "m=1;" : "m=0;";
    out += payload.substr(at, kKittyChunk);
    out += "\033\\";
  }
  return out;
}

// The pixels [x0, x1) x [y0, y1) of the screen as RGB bytes.
std::vector<std::uint8_t> rgb_of(const std::uint8_t* values, const std::array<int, 4>& colours, int x0, int y0, int x1,
                                 int y1) {
  Rgb rgb[4];
  for (int i = 0; i < 4; ++i) rgb[i] = cga_colour(colours[static_cast<std::size_t>(i)]);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>((x1 - x0) * (y1 - y0) * 3));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb c = rgb[values[static_cast<std::size_t>(y) * kGraphicsWidth + static_cast<std::size_t>(x)]];
      out.push_back(static_cast<std::uint8_t>(c.r));
      out.push_back(static_cast<std::uint8_t>(c.g));
      out.push_back(static_cast<std::uint8_t>(c.b));
    }
  return out;
}

}  // namespace

std::string sixel_image(int width, int height, const std::array<int, 4>& colours,
                        const std::vector<std::uint8_t>& registers, const SixelHeader& header) {
  // P2 = 1: what no register is given for keeps what lies under it.
  std::string out =
      header.size ? "\033P0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height) : "\033P;1q";
  bool used[4] = {};
  if (header.registers == SixelHeader::Registers::all) std::fill(std::begin(used), std::end(used), true);
  if (header.registers == SixelHeader::Registers::used)
    for (std::uint8_t r : registers) used[r & 3] = true;
  for (int i = 0; i < 4; ++i) {
    if (!used[i]) continue;
    const Rgb c = cga_colour(colours[static_cast<std::size_t>(i)]);
    out += "#" + std::to_string(header.first_register + i) + ";2;" + std::to_string(percent(c.r)) + ";" +
           std::to_string(percent(c.g)) + ";" + std::to_string(percent(c.b));
  }
  int current = -1;
  for (int band = 0; band < height; band += 6) {
    if (band > 0) out += '-';
    put_band(out, width, std::min(6, height - band),
             &registers[static_cast<std::size_t>(band) * static_cast<std::size_t>(width)], header.first_register, current);
  }
  out += "\033\\";
  return out;
}

std::string zlib_base64(const std::vector<std::uint8_t>& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::uint8_t> packed(size);
  if (compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK) return {};
  return base64(packed.data(), size);
}

CellRect image_cells(const TerminalGraphics& g, int cols, int rows) {
  if (g.protocol == ImageProtocol::none || g.cell_width <= 0 || g.cell_height <= 0) return {};
  if (cols < kMinColumns || rows < kMinRows) return {};
  int width = cols * g.cell_width, height = (rows - 1) * g.cell_height;
  if (g.protocol == ImageProtocol::sixel) {
    width = std::min(width, kMaxSixelWidth);
    height = std::min(height, kMaxSixelHeight);
  }
  width = std::min(width, height * 4 / 3);
  const int high = std::min(rows - 1, width * 3 / 4 / g.cell_height);
  const int wide = std::min(cols, (high * g.cell_height * 4 / 3 + g.cell_width / 2) / g.cell_width);
  if (wide * g.cell_width < kGraphicsWidth || high <= 0) return {};
  return CellRect{(rows - 1 - high) / 2, (cols - wide) / 2, high, wide};
}

ImageWriter::ImageWriter(const TerminalGraphics& g, const SixelTerminal& sixel)
    : g_(g), keeps_registers_(sixel.keeps_registers) {}

std::string ImageWriter::forget() {
  const bool shown = sent_cells_.rows > 0;
  sent_cells_ = {};
  if (!shown || g_.protocol != ImageProtocol::kitty) return {};
  return "\033_Ga=d,d=I,i=" + std::to_string(kImageId) + ",q=2\033\\";
}

std::string ImageWriter::update(const MachineState& s, const CellRect& cells) {
  if (g_.protocol == ImageProtocol::none || cells.rows <= 0 || cells.cols <= 0) return {};
  const Values before = values_;
  const std::array<int, 4> colours_before = colours_;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      values_[static_cast<std::size_t>(y) * kGraphicsWidth + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(pixel_value(s.graphics, x, y));
  colours_ = pixel_colours(s);
  if (!(cells == sent_cells_) || colours_ != colours_before) {
    sent_cells_ = cells;
    return whole(cells);
  }
  return changed_parts(before, cells);
}

std::string ImageWriter::whole(const CellRect& cells) {
  if (g_.protocol == ImageProtocol::kitty) {
    // At the machine's resolution, for the terminal to scale into the
    // cells; an image of the same id is replaced, never first taken away.
    const std::string keys = "a=T,i=" + std::to_string(kImageId) + ",q=2,C=1,f=24,s=" +
                             std::to_string(kGraphicsWidth) + ",v=" + std::to_string(kGraphicsHeight) +
                             ",c=" + std::to_string(cells.cols) + ",r=" + std::to_string(cells.rows);
    return at_cursor_kept(move_to(cells.row, cells.col) +
                          kitty_command(keys, rgb_of(values_.data(), colours_, 0, 0, kGraphicsWidth, kGraphicsHeight)));
  }
  const int width = cells.cols * g_.cell_width, height = cells.rows * g_.cell_height;
  std::vector<std::uint8_t> registers(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      registers[static_cast<std::size_t>(y) * width + x] =
          values_[static_cast<std::size_t>(y * kGraphicsHeight / height) * kGraphicsWidth +
                  static_cast<std::size_t>(x * kGraphicsWidth / width)];
  // Where the terminal keeps them, the registers are set here for every
  // changed cell's image to come.
  const SixelHeader header = keeps_registers_ ? SixelHeader{true, SixelHeader::Registers::all, 1} : SixelHeader{};
  return at_cursor_kept(move_to(cells.row, cells.col) + sixel_image(width, height, colours_, registers, header));
}

std::string ImageWriter::changed_parts(const Values& before, const CellRect& cells) {
  return g_.protocol == ImageProtocol::kitty ? kitty_rectangle(before) : sixel_tiles(before, cells);
}

// The changed pixels written into the image's frame: in each row of
// character cells, a rectangle round each run of cells with changes, so a
// cursor and a status line far apart cost what they changed.
std::string ImageWriter::kitty_rectangle(const Values& before) {
  std::string out;
  for (int y0 = 0; y0 < kGraphicsHeight; y0 += 8) {
    int x0 = kGraphicsWidth, x1 = -1, top = y0 + 8, bottom = -1;
    auto send = [&] {
      if (x1 < 0) return;
      const std::string keys = "a=f,i=" + std::to_string(kImageId) + ",r=1,q=2,f=24,x=" + std::to_string(x0) +
                               ",y=" + std::to_string(top) + ",s=" + std::to_string(x1 - x0 + 1) +
                               ",v=" + std::to_string(bottom - top + 1);
      out += kitty_command(keys, rgb_of(values_.data(), colours_, x0, top, x1 + 1, bottom + 1));
      x0 = kGraphicsWidth, x1 = -1, top = y0 + 8, bottom = -1;
    };
    for (int cell = 0; cell < kGraphicsWidth / 8; ++cell) {
      bool changed = false;
      for (int y = y0; y < y0 + 8; ++y)
        for (int x = 8 * cell; x < 8 * cell + 8; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * kGraphicsWidth + static_cast<std::size_t>(x);
          if (values_[i] == before[i]) continue;
          changed = true;
          x0 = std::min(x0, x), x1 = std::max(x1, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
      if (!changed && x1 >= 0 && x1 < 8 * cell - 8) send();  // a gap of a cell ends the run
    }
    send();
  }
  return out;
}

// The cells whose pixels changed, as small images at their cells: each
// run of changed cells in a row of cells, runs alike in the rows below
// taken with it.
std::string ImageWriter::sixel_tiles(const Values& before, const CellRect& cells) {
  const int width = cells.cols * g_.cell_width, height = cells.rows * g_.cell_height;
  std::vector<char> changed(static_cast<std::size_t>(cells.rows) * static_cast<std::size_t>(cells.cols), 0);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y * kGraphicsHeight / height) * kGraphicsWidth;
    for (int x = 0; x < width; ++x) {
      const std::size_t i = row + static_cast<std::size_t>(x * kGraphicsWidth / width);
      if (values_[i] != before[i])
        changed[static_cast<std::size_t>(y / g_.cell_height) * cells.cols + static_cast<std::size_t>(x / g_.cell_width)] = 1;
    }
  }
  auto is_changed = [&](int r, int c) { return changed[static_cast<std::size_t>(r) * cells.cols + c] != 0; };
  const SixelHeader header = keeps_registers_ ? SixelHeader{false, SixelHeader::Registers::none, 1} : SixelHeader{};
  std::string out;
  for (int r = 0; r < cells.rows; ++r)
    for (int c = 0; c < cells.cols; ++c) {
      if (!is_changed(r, c)) continue;
      // A run takes in a single unchanged cell between changed ones: one
      // image costs less than two.
      int c1 = c;
      while (c1 < cells.cols && (is_changed(r, c1) || (c1 + 1 < cells.cols && is_changed(r, c1 + 1)))) ++c1;
      // The rows below with the same run come along.
      int r1 = r + 1;
      auto same_run = [&](int rr) {
        for (int cc = c; cc < c1; ++cc)
          if (!is_changed(rr, cc)) return false;
        return (c == 0 || !is_changed(rr, c - 1)) && (c1 == cells.cols || !is_changed(rr, c1));
      };
      while (r1 < cells.rows && same_run(r1)) ++r1;
      for (int rr = r; rr < r1; ++rr)
        for (int cc = c; cc < c1; ++cc) changed[static_cast<std::size_t>(rr) * cells.cols + cc] = 0;
      const int px0 = c * g_.cell_width, py0 = r * g_.cell_height;
      const int w = (c1 - c) * g_.cell_width, h = (r1 - r) * g_.cell_height;
      std::vector<std::uint8_t> registers(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          registers[static_cast<std::size_t>(y) * w + x] =
              values_[static_cast<std::size_t>((py0 + y) * kGraphicsHeight / height) * kGraphicsWidth +
                      static_cast<std::size_t>((px0 + x) * kGraphicsWidth / width)];
      out += move_to(cells.row + r, cells.col + c) + sixel_image(w, h, colours_, registers, header);
      c = c1 - 1;
    }
  return at_cursor_kept(out);
}

}  // namespace console::terminal
