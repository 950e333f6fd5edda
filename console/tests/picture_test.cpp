/*
 * Tests keeping a graphics screen in a file made of a seven-byte header and the 16384 bytes of the
 * buffer. Encoding and decoding are checked on plain buffers, then saving and loading through a
 * machine with its own disk folder. Files that do not fit must fail with the right code and leave
 * the screen as it was.
 */
#include <gtest/gtest.h>

#include "console/machine.h"
#include "console/picture.h"
#include "console/testing.h"

using console::testing::failure_of;

namespace {

// A machine in graphics mode on a disk folder of its own.
struct GraphicsOnDisk : console::testing::HeadlessProgram {
  // Members are initialised after the base and before the constructor body, so the machine is open
  // by the time the body sets its mode.
  console::Machine& m = open("");
  GraphicsOnDisk() : HeadlessProgram("test", {}) { m.screen().set_mode(console::VideoMode::graphics); }
};

}  // namespace

TEST(Picture, FileIsTheHeaderAndTheBufferByteForByte) {
  console::GraphicsBuffer buffer{};
  buffer[0] = 0xC0;
  buffer[16383] = 0x1B;
  std::string file = console::encode_picture(buffer);
  ASSERT_EQ(file.size(), 7u + 16384u);
  // The last two bytes are the length, low byte first: 0x4000 is 16384. The count of 7 is needed
  // because the literal contains zero bytes.
  EXPECT_EQ(file.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
  console::GraphicsBuffer back{};
  console::decode_picture(file, back);
  EXPECT_EQ(back, buffer);
}

TEST(Picture, SavedAndLoadedScreenIsUnchanged) {
  GraphicsOnDisk g;
  console::Machine& m = g.m;
  for (int i = 0; i < 320; ++i) m.screen().pset(i, (i * 7) % 200, i % 4);
  console::save_picture(m, "FIG");
  auto before = m.screen().get_block(0, 0, 319, 199);
  m.screen().clear();
  // The name is given in the other case on purpose: FIG and fig must reach the same file.
  console::load_picture(m, "fig");
  EXPECT_EQ(m.screen().get_block(0, 0, 319, 199).pixels, before.pixels);
}

TEST(Picture, AShortOrForeignFileFailsAndLeavesTheScreen) {
  GraphicsOnDisk g;
  console::Machine& m = g.m;
  m.screen().pset(1, 1, 2);
  console::GraphicsBuffer buffer{};
  g.disk().write("CUT", console::encode_picture(buffer).substr(0, 1000));
  g.disk().write("TEXT", "hello, not a picture");
  std::string longer = console::encode_picture(buffer) + std::string(16384, '\0');
  longer[5] = 0x01;  // 16 385 bytes announced, and there
  g.disk().write("LONG", longer);
  for (auto [name, code] : {std::pair{"CUT", console::error::input_past_end}, {"TEXT", console::error::bad_file_mode},
                            {"LONG", console::error::bad_file_mode}, {"NONE", console::error::file_not_found}}) {
    // the binding is copied: clang 14 cannot capture one
    EXPECT_EQ(failure_of([&, name = name] { console::load_picture(m, name); }).code, code) << name;
    // Checked after each failure, so a load that had drawn part of a file before failing would
    // show here.
    EXPECT_EQ(m.screen().point(1, 1), 2);
  }
}

TEST(Picture, AShorterLengthFillsOnlyTheStartOfTheBuffer) {
  console::GraphicsBuffer buffer;
  buffer.fill(0x55);
  // The header announces two bytes, so the rest of the buffer must keep its 0x55 fill.
  std::string file("\xFD\x00\xB8\x00\x00\x02\x00\xAA\xBB", 9);
  console::decode_picture(file, buffer);
  EXPECT_EQ(buffer[0], 0xAA);
  EXPECT_EQ(buffer[1], 0xBB);
  EXPECT_EQ(buffer[2], 0x55);
}
