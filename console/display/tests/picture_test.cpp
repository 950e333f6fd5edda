// The picture of the machine state: the snapshot PNG's pixels, blinking,
// the cursor, and the 4:3 layout with its border band.
#include <gtest/gtest.h>

#include "console/machine.h"
#include "console/snapshot.h"
#include "scenes.h"
#include "shared/picture.h"
#include "shared/painter.h"

namespace {

using namespace console;
using console::shared::BlinkPhase;
using console::shared::Frame;

// FNV-1a of a picture's bytes: any pixel that changes changes it.
std::uint64_t fingerprint(const std::vector<unsigned char>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The snapshot PNG's pixels of each scene, pinned: the window, the page and
// the terminal image draw from the same picture.
TEST(SnapshotPicture, EachSceneIsThePinnedPicture) {
  const struct {
    const char* scene;
    std::uint64_t fingerprint;
  } cases[] = {
      {"text", 1173912650025388989ull},
      {"text40", 7475315160887159141ull},
      {"graphics", 14337222892368454609ull},
      {"cursor", 7315915048938251045ull},
  };
  for (const auto& c : cases) {
    Settings s;
    Machine m(s, "t");
    display_tests::draw_scene(m, c.scene);
    int w = 0, h = 0;
    const auto rgb = render_rgb(m.state(), w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    ASSERT_EQ(rgb.size(), 640u * 400u * 3u);
    EXPECT_EQ(fingerprint(rgb), c.fingerprint) << c.scene;
  }
}

// Each cell of a text40 screen is 16 x 16 in the snapshot, each graphics
// pixel 2 x 2, and the cursor is not in it.
TEST(SnapshotPicture, NativePixelsAreWholeBlocks) {
  for (const char* scene : {"text", "text40", "graphics", "cursor"}) {
    Settings s;
    Machine m(s, "t");
    display_tests::draw_scene(m, scene);
    Frame f;
    shared::render_frame(m.state(), BlinkPhase{true, false}, f);
    int w = 0, h = 0;
    const auto rgb = render_rgb(m.state(), w, h);
    const int kx = w / f.width, ky = h / f.height;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
        const std::uint32_t png = (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
        ASSERT_EQ(png, f.pixels[static_cast<std::size_t>(y / ky) * f.width + x / kx]) << scene << " at " << x << "," << y;
      }
  }
}

TEST(Picture, NativeSizesAreFourByThreePictures) {
  Settings s;
  Machine m(s, "t");
  Frame f;
  shared::render_frame(m.state(), BlinkPhase{}, f);
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.height, 200);
  m.screen().set_mode(VideoMode::graphics);
  shared::render_frame(m.state(), BlinkPhase{}, f);
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 200);
}

TEST(Picture, BlinkingTextHidesInTheOffPhase) {
  Settings s;
  Machine m(s, "t");
  m.screen().color(31, 4);  // blinking white on red
  m.screen().print_at(1, 1, "X");
  m.screen().show_cursor(false);
  Frame on, off;
  shared::render_frame(m.state(), BlinkPhase{true, true}, on);
  shared::render_frame(m.state(), BlinkPhase{false, true}, off);
  const std::uint32_t red = shared::rgb_of(4), white = shared::rgb_of(15);
  bool lit = false;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      lit |= on.pixels[y * 640 + x] == white;
      EXPECT_EQ(off.pixels[y * 640 + x], red);
    }
  EXPECT_TRUE(lit);
  EXPECT_TRUE(shared::frame_blinks(m.state()));
}

// The text's phase matters only where a character blinks; the cursor's
// blink is a matter of the cursor alone.
TEST(Picture, TextBlinksOnlyWithABlinkingCharacter) {
  struct Case {
    const char* name;
    int colour;
    bool cursor;
    VideoMode mode;
    bool text_blinks, frame_blinks;
  };
  for (const Case& c : {Case{"cursor only", 7, true, VideoMode::text80, false, true},
                        Case{"blinking character", 23, false, VideoMode::text80, true, true},
                        Case{"both", 23, true, VideoMode::text40, true, true},
                        Case{"neither", 7, false, VideoMode::text80, false, false},
                        Case{"graphics", 7, true, VideoMode::graphics, false, false}}) {
    Settings s;
    Machine m(s, "t");
    m.screen().set_mode(c.mode);
    if (c.mode != VideoMode::graphics) {
      m.screen().color(c.colour, 0);
      m.screen().print_at(3, 3, "A");
    }
    m.screen().show_cursor(c.cursor);
    EXPECT_EQ(shared::text_blinks(m.state()), c.text_blinks) << c.name;
    EXPECT_EQ(shared::frame_blinks(m.state()), c.frame_blinks) << c.name;
  }
}

TEST(Picture, CursorCoversItsScanLines) {
  Settings s;
  Machine m(s, "t");
  m.screen().color(14, 1);
  m.screen().clear();
  m.screen().locate(3, 5);
  m.screen().show_cursor(true);
  struct Case {
    int start, end;
    std::vector<int> lines;
  };
  for (const Case& c : {Case{6, 7, {6, 7}}, Case{0, 7, {0, 1, 2, 3, 4, 5, 6, 7}}, Case{7, 7, {7}}, Case{6, 1, {0, 1, 6, 7}},
                       // Past the cell's last line: from the start to the bottom, or nothing.
                       Case{0, 9, {0, 1, 2, 3, 4, 5, 6, 7}}, Case{5, 31, {5, 6, 7}}, Case{8, 9, {}}}) {
    m.screen().cursor_shape(c.start, c.end);
    Frame f, hidden;
    shared::render_frame(m.state(), BlinkPhase{true, true}, f);
    shared::render_frame(m.state(), BlinkPhase{true, false}, hidden);
    for (int y = 0; y < 8; ++y) {
      const bool lit = std::find(c.lines.begin(), c.lines.end(), y) != c.lines.end();
      const std::size_t px = static_cast<std::size_t>(2 * 8 + y) * 640 + 4 * 8 + 3;
      EXPECT_EQ(f.pixels[px], lit ? shared::rgb_of(14) : shared::rgb_of(1)) << c.start << "-" << c.end << " line " << y;
      EXPECT_EQ(hidden.pixels[px], shared::rgb_of(1));
    }
  }
}

TEST(Picture, BlinkRates) {
  // Text about 1.9 Hz, cursor about 3.75 Hz.
  int text_changes = 0, cursor_changes = 0;
  BlinkPhase last = shared::blink_phase(0);
  for (int ms = 1; ms <= 8000; ++ms) {
    BlinkPhase p = shared::blink_phase(ms / 1000.0);
    text_changes += p.text_on != last.text_on;
    cursor_changes += p.cursor_on != last.cursor_on;
    last = p;
  }
  EXPECT_NEAR(text_changes / 2.0 / 8.0, 1.875, 0.1);
  EXPECT_NEAR(cursor_changes / 2.0 / 8.0, 3.75, 0.15);
}

TEST(Picture, LayoutKeepsFourByThreeInsideTheBand) {
  for (auto [w, h] : {std::pair{1333, 1000}, std::pair{1920, 1080}, std::pair{800, 1200}, std::pair{640, 480}}) {
    const auto l = shared::fit_layout(w, h);
    EXPECT_NEAR(static_cast<double>(l.picture.w) / l.picture.h, 4.0 / 3.0, 0.01) << w << "x" << h;
    EXPECT_GE(l.band.x, 0);
    EXPECT_GE(l.band.y, 0);
    EXPECT_LE(l.band.x + l.band.w, w);
    EXPECT_LE(l.band.y + l.band.h, h);
    EXPECT_LT(l.band.x, l.picture.x);
    EXPECT_LT(l.band.y, l.picture.y);
    // Centred.
    EXPECT_LE(std::abs((l.picture.x + l.picture.w / 2) - w / 2), 1);
    EXPECT_LE(std::abs((l.picture.y + l.picture.h / 2) - h / 2), 1);
  }
  // A 320 x 200 pixel is 1 : 1.2 on the picture.
  const auto l = shared::fit_layout(1040, 780);
  EXPECT_NEAR((l.picture.h / 200.0) / (l.picture.w / 320.0), 1.2, 0.01);
}

TEST(Picture, PrescaleIsTheWholeFactor) {
  int sx = 0, sy = 0;
  shared::prescale(640, 200, 1280, 960, sx, sy);
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(sy, 4);
  shared::prescale(320, 200, 1000, 750, sx, sy);
  EXPECT_EQ(sx, 3);
  EXPECT_EQ(sy, 3);
  shared::prescale(640, 200, 400, 300, sx, sy);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(sy, 1);
}

TEST(Picture, BorderIsTheBorderColourOrTheGraphicsBackground) {
  Settings s;
  Machine m(s, "t");
  m.screen().border(4);
  EXPECT_EQ(shared::border_colour(m.state()), shared::rgb_of(4));
  m.screen().set_mode(VideoMode::graphics);
  m.screen().graphics_color(1, 1);
  EXPECT_EQ(shared::border_colour(m.state()), shared::rgb_of(1));
}

}  // namespace

namespace {

using namespace console;

// A window of w x h pixels held in px.
shared::Target target_of(std::vector<std::uint32_t>& px, int w, int h) {
  shared::Target t;
  t.pixels = reinterpret_cast<std::uint8_t*>(px.data());
  t.width = w;
  t.height = h;
  t.pitch = w * 4;
  return t;
}

// Painting only what changed leaves the same window as painting it all.
TEST(Painter, PartialRepaintEqualsAFullOne) {
  Settings s;
  Machine m(s, "t");
  display_tests::draw_scene(m, "text");
  const int w = 1100, h = 900;
  std::vector<std::uint32_t> partial(static_cast<std::size_t>(w) * h), full(partial.size());
  auto target = [&](std::vector<std::uint32_t>& px) { return target_of(px, w, h); };
  shared::Painter painter;
  shared::Frame f;
  shared::render_frame(m.state(), {}, f);
  EXPECT_EQ(painter.paint(f, shared::rgb_of(0), target(partial)).size(), 1u);  // all of it
  m.screen().color(12, 3);
  m.screen().print_at(5, 10, "cambia");
  m.screen().print_at(24, 70, "x");
  shared::render_frame(m.state(), {}, f);
  const auto rects = painter.paint(f, shared::rgb_of(0), target(partial));
  ASSERT_EQ(rects.size(), 2u);
  for (const auto& r : rects) EXPECT_LT(r.w * r.h, w * h / 20);
  shared::Painter fresh;
  fresh.paint(f, shared::rgb_of(0), target(full));
  EXPECT_EQ(partial, full);
  // Nothing changed: nothing painted.
  EXPECT_TRUE(painter.paint(f, shared::rgb_of(0), target(partial)).empty());
}

// A cursor blink painted from its cell alone leaves the same window as a
// full paint, and what was painted stays known to the next full comparison.
TEST(Painter, ACursorBlinkPaintedFromItsCellEqualsAFullPaint) {
  Settings s;
  Machine m(s, "t");
  display_tests::draw_scene(m, "text");
  m.screen().locate(12, 40);
  m.screen().show_cursor(true);
  const int w = 1100, h = 900;
  std::vector<std::uint32_t> partial(static_cast<std::size_t>(w) * h), full(partial.size());
  auto target = [&](std::vector<std::uint32_t>& px) { return target_of(px, w, h); };
  shared::Painter painter;
  shared::Frame f;
  shared::render_frame(m.state(), BlinkPhase{true, true}, f);
  painter.paint(f, shared::rgb_of(0), target(partial));
  for (const bool cursor_on : {false, true, false}) {
    const shared::Rect cell = shared::render_cursor_cell(m.state(), BlinkPhase{true, cursor_on}, f);
    EXPECT_EQ(cell.x, 39 * 8);
    EXPECT_EQ(cell.y, 11 * 8);
    const auto rects = painter.paint(f, shared::rgb_of(0), target(partial), cell);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_LT(rects[0].w * rects[0].h, w * h / 500);
    shared::Painter fresh;
    fresh.paint(f, shared::rgb_of(0), target(full));
    EXPECT_EQ(partial, full) << "cursor " << (cursor_on ? "on" : "off");
  }
  // The whole frame compared: the cell painted last is no change.
  EXPECT_TRUE(painter.paint(f, shared::rgb_of(0), target(partial)).empty());
}

}  // namespace
