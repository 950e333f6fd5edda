/*
 * Turns the machine's state into a Snapshot of text, attributes, cursor and pixels, and writes it
 * as JSON with a PNG picture beside it. take_snapshot copies what it needs, so the Snapshot can be
 * searched or written after the machine has moved on, while the picture is rendered from the state
 * itself. Glyphs still waiting in graphics mode must be drawn with Screen::flush_glyphs
 * beforehand, because pixels are read straight from the bitmap.
 */
#include "console/snapshot.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "console/cp437.h"
#include "console/picture.h"
#include "private/whole_file.h"
#include "shared/picture.h"

namespace console {
namespace {

constexpr Rgb kCga[16] = {{0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
                          {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
                          {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
                          {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

const char* mode_name(VideoMode m) {
  switch (m) {
    case VideoMode::text80: return "text80";
    case VideoMode::text40: return "text40";
    default: return "graphics";
  }
}

void json_string(std::string& out, const std::string& s) {
  out.push_back('"');
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// Byte offset of the n-th character of a UTF-8 text.
std::size_t char_offset(const std::string& s, int n) {
  // Counts characters by skipping continuation bytes, those of the form 10xxxxxx: in "éa",
  // character 1 begins at byte 2. A number past the end gives the length of the text.
  std::size_t i = 0;
  int count = 0;
  while (i < s.size()) {
    if (count == n) return i;
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return i;
}

// A cell's character as the snapshot shows it, code 0 as a blank; made
// once, as a snapshot takes 2,000 of them.
const std::string& shown_utf8(std::uint8_t code) {
  static const auto table = [] {
    std::array<std::string, 256> t;
    for (int c = 0; c < 256; ++c)
      cp437::append_utf8(t[c], c == 0 ? U' ' : cp437::to_unicode(static_cast<std::uint8_t>(c)));
    return t;
  }();
  return table[code];
}

}  // namespace

// Only the low four bits count, so 17 gives the same colour as 1.
Rgb cga_colour(int index) { return kCga[index & 15]; }

std::array<int, 4> pixel_colours(const MachineState& s) {
  // Pixel value 0 takes the background, 1 to 3 the palette: palette 0 is light green, light red
  // and yellow, palette 1 light cyan, light magenta and white.
  const int bright[2][3] = {{10, 12, 14}, {11, 13, 15}};
  const int p = s.palette & 1;
  return {s.graphics_background & 15, bright[p][0], bright[p][1], bright[p][2]};
}

// Columns count characters, not bytes, so both ends are looked up in the UTF-8 row. Text running
// past the row's end is cut short.
std::string Snapshot::text_at(int row, int col, int len) const {
  if (row < 1 || row > kTextRows) return {};
  const std::string& r = text[row - 1];
  std::size_t a = char_offset(r, col - 1), b = char_offset(r, col - 1 + len);
  return r.substr(a, b - a);
}

std::string Snapshot::char_at(int row, int col) const { return text_at(row, col, 1); }

int Snapshot::attr_at(int row, int col) const {
  if (row < 1 || row > kTextRows) return -1;
  const std::string& a = attr[row - 1];
  // Each cell has two hex digits, so column 3 begins at index 4. For column 0 this wraps to a huge
  // number, which is why col < 1 is tested before i is used.
  std::size_t i = static_cast<std::size_t>(col - 1) * 2;
  if (col < 1 || i + 2 > a.size()) return -1;
  return std::stoi(a.substr(i, 2), nullptr, 16);
}

Snapshot take_snapshot(const MachineState& s, const std::string& name, double time) {
  Snapshot snap;
  snap.name = name;
  snap.mode = mode_name(s.mode);
  snap.time = time;
  const bool graphics = s.mode == VideoMode::graphics;
  const int cols = graphics ? kGraphicsColumns : s.columns;
  static const char hex[] = "0123456789ABCDEF";
  for (int r = 0; r < kTextRows; ++r) {
    std::string text, attr(2 * static_cast<std::size_t>(cols), '0');
    // Characters of code page 437 take at most three bytes in UTF-8, so the row never has to grow.
    text.reserve(3 * static_cast<std::size_t>(cols));
    for (int c = 0; c < cols; ++c) {
      const Cell cell = graphics ? s.graphics_text[r][c] : s.text[r][c];
      const std::string& shown = shown_utf8(cell.ch);
      text.append(shown);
      attr[2 * c] = hex[cell.attr >> 4];
      attr[2 * c + 1] = hex[cell.attr & 15];
    }
    snap.text[r] = std::move(text);
    snap.attr[r] = std::move(attr);
  }
  int row = s.cursor_row, col = s.cursor_col;
  // A waiting wrap is shown as Screen::row and Screen::col report it: the start of the next row,
  // or the last column from row 24 down.
  if (col > s.columns) {
    if (row < 24) {
      ++row;
      col = 1;
    } else {
      col = s.columns;
    }
  }
  snap.cursor_row = row;
  snap.cursor_col = col;
  snap.cursor_visible = s.cursor_visible != 0;
  snap.border = s.border;
  if (graphics) {
    snap.pixels.reserve(kGraphicsHeight);
    for (int y = 0; y < kGraphicsHeight; ++y) {
      std::string line(kGraphicsWidth, '0');
      // Each pixel becomes a digit from 0 to 3, so a line of the picture is a string as long as
      // the screen is wide.
      for (int x = 0; x < kGraphicsWidth; ++x) line[x] = static_cast<char>('0' + pixel_value(s.graphics, x, y));
      snap.pixels.push_back(std::move(line));
    }
  }
  return snap;
}

std::string snapshot_json(const Snapshot& snap) {
  std::string out = "{\n  \"mode\": ";
  json_string(out, snap.mode);
  char buf[64];
  std::snprintf(buf, sizeof buf, ",\n  \"time\": %.3f,\n  \"text\": [\n", snap.time);
  out += buf;
  for (int r = 0; r < kTextRows; ++r) {
    out += "    ";
    json_string(out, snap.text[r]);
    out += r + 1 < kTextRows ? ",\n" : "\n";
  }
  out += "  ],\n  \"attr\": [\n";
  for (int r = 0; r < kTextRows; ++r) {
    out += "    ";
    json_string(out, snap.attr[r]);
    out += r + 1 < kTextRows ? ",\n" : "\n";
  }
  // With row 25, column 80 and "false" the line has 59 characters, which fits the 64 bytes of buf;
  // longer wording needs a larger buffer, or snprintf cuts it and the JSON breaks.
  std::snprintf(buf, sizeof buf, "  ],\n  \"cursor\": {\"row\": %d, \"col\": %d, \"visible\": %s},\n", snap.cursor_row,
                snap.cursor_col, snap.cursor_visible ? "true" : "false");
  out += buf;
  std::snprintf(buf, sizeof buf, "  \"border\": %d", snap.border);
  out += buf;
  // Text modes leave the list empty, and the key is then left out altogether.
  if (!snap.pixels.empty()) {
    out += ",\n  \"pixels\": [\n";
    for (std::size_t y = 0; y < snap.pixels.size(); ++y) {
      // The lines hold digits only and need no escaping.
      out += "    \"" + snap.pixels[y] + "\"";
      out += y + 1 < snap.pixels.size() ? ",\n" : "\n";
    }
    out += "  ]";
  }
  if (snap.has_speech) {
    out += ",\n  \"speech\": ";
    json_string(out, snap.speech);
  }
  out += "\n}\n";
  return out;
}

// Returns three bytes per pixel at 640 by 400, whatever the mode. The fixed phase makes the
// picture depend on the state alone, not on the moment it is taken.
std::vector<unsigned char> render_rgb(const MachineState& s, int& width, int& height) {
  shared::Frame frame;
  shared::render_frame(s, shared::kStillPhase, frame);
  width = 640;
  height = 400;
  std::vector<unsigned char> rgb;
  shared::scale_nearest(frame, width, height, 3, rgb);
  return rgb;
}

namespace {

// Whole or not at all, as the disk's files, so that a full disk leaves the
// last good snapshot and says so.
void write_whole(const std::string& path, std::string_view bytes) {
  if (int err = detail::write_whole_file(path, bytes, false))
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
}

}  // namespace

// The folder must already exist. The JSON goes first, and if it can't be written the exception
// leaves the picture unwritten too.
void write_snapshot_files(const MachineState& state, const Snapshot& snapshot, const std::string& dir) {
  const std::string base = dir + "/" + snapshot.name;
  write_whole(base + ".json", snapshot_json(snapshot));
#ifndef __EMSCRIPTEN__  // the page's picture of the screen is its canvas
  int w = 0, h = 0;
  const auto rgb = render_rgb(state, w, h);
  write_png(base + ".png", rgb, w, h);
#else
  (void)state;
#endif
}

}  // namespace console
