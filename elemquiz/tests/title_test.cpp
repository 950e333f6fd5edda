/*
 * Checks both title pages by calling their functions on a machine directly, without playing a
 * whole run. A snapshot of the machine's state is taken after a call and compared with the
 * expected text cells or pixels. The picture is loaded into a copy held by the caller, and that
 * copy, not the file, is what later titles are drawn from.
 */
#include <gtest/gtest.h>

#include "console/failure.h"
#include "console/machine.h"
#include "console/snapshot.h"
#include "quiz_fixture.h"
#include "title.h"

namespace elemquiz {
namespace {

using namespace elemquiz_test;

TEST(TitlePage, TextTitlePage) {
  ElemquizRun run;
  console::Machine& m = run.open("");
  // Leaves another colour set beforehand. The page must choose its own attributes, or the cells
  // expected as 0x07 and 0x0F would come out differently.
  m.screen().color(4, 0);
  text_title_page(m);
  const console::Snapshot snap = console::take_snapshot(m.state(), "title", 0);
  expect_text_title(snap);
  expect_shown(snap, {
      {9, 3, "══════════════", 0x70}, {9, 17, "░     ", 0x07}, {9, 23, "══════════════", 0x70},
      {9, 37, "░       ", 0x07},       {9, 45, "═════════════", 0x70}, {9, 58, "░     ", 0x07},
      {9, 64, "══════════════", 0x70}, {9, 78, "░", 0x07},
      {10, 3, "──────────────", 0x70}, {10, 17, "░     ", 0x07}, {10, 23, "──────────────", 0x70},
      {10, 37, "░      ", 0x07},       {10, 44, "──────────────", 0x70}, {10, 58, "░     ", 0x07},
      {10, 64, "──────────────", 0x70}, {10, 78, "░", 0x07},
      {11, 3, "     ███░           ███░                ███░                      ███░", 0x07},
      {14, 3, "     ███░           █████████░             ██████████░            ███░", 0x07},
      {17, 3, "     ███░           ██████████████░     ██████████████░           ███░", 0x07},
      {20, 45, "S", 0x0F}, {20, 46, "egnalibro", 0x07},
      {22, 30, "I", 0x0F}, {22, 31, "nizio", 0x07},
  });
  EXPECT_EQ(snap.text_at(18, 1, 80), std::string(80, ' '));
}

TEST(TitlePage, TextTitlePageFromGraphicsMode) {
  ElemquizRun run;
  console::Machine& m = run.open("");
  // The shared check asks for mode text80, so the page has to switch back from graphics by itself.
  m.screen().set_mode(console::VideoMode::graphics);
  text_title_page(m);
  expect_text_title(console::take_snapshot(m.state(), "title", 0));
}

// The file is read once: the copy serves every later title.
TEST(TitlePicture, CopyOutlivesTheFile) {
  ElemquizRun run;
  install_picture(run.disk());
  console::Machine& m = run.open("");
  const TitlePicture picture = load_title_picture(m);
  // Loading already puts the picture on the screen; show_title has not been called yet.
  expect_picture(console::take_snapshot(m.state(), "loaded", 0));
  std::filesystem::remove(run.disk() / "elemquiz.img");
  for (int i = 0; i < 3; ++i) {
    // Replaces the screen in between, so the picture seen afterwards was drawn anew and not merely
    // left standing.
    text_title_page(m);
    show_title(m, false, picture);
    expect_picture(console::take_snapshot(m.state(), "again", 0));
  }
  // With true the text page appears even though a good copy of the picture is at hand.
  show_title(m, true, picture);
  expect_text_title(console::take_snapshot(m.state(), "no picture", 0));
}

TEST(TitlePicture, MissingOrDamagedFileFails) {
  for (const char* bytes : {"", "\xFD\x00\xB8", "\x01\x00\xB8\x00\x00\x00\x40"}) {
    ElemquizRun run;
    // An empty string stands for the missing file: nothing is written.
    if (*bytes) run.disk().write("elemquiz.img", bytes);
    console::Machine& m = run.open("");
    EXPECT_THROW(load_title_picture(m), console::Failure);
  }
}

}  // namespace
}  // namespace elemquiz
