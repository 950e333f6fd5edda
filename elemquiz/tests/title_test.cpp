#include <gtest/gtest.h>

#include "console/failure.h"
#include "console/machine.h"
#include "console/snapshot.h"
#include "quiz_fixture.h"
#include "title.h"

namespace elemquiz {
namespace {

using namespace elemquiz_test;

console::Settings on_disk(const std::filesystem::path& dir) {
  console::Settings s;
  s.disk_dir = dir.string();
  return s;
}

TEST(TitlePage, TextTitlePage) {
  console::Machine m(on_disk(fresh_disk()), "elemquiz");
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
  console::Machine m(on_disk(fresh_disk()), "elemquiz");
  m.screen().set_mode(console::VideoMode::graphics);
  text_title_page(m);
  expect_text_title(console::take_snapshot(m.state(), "title", 0));
}

// The file is read once: the copy serves every later title.
TEST(TitlePicture, CopyOutlivesTheFile) {
  const auto disk = fresh_disk();
  install_picture(disk);
  console::Machine m(on_disk(disk), "elemquiz");
  const TitlePicture picture = load_title_picture(m);
  expect_picture(console::take_snapshot(m.state(), "loaded", 0));
  std::filesystem::remove(disk / "elemquiz.img");
  for (int i = 0; i < 3; ++i) {
    text_title_page(m);
    show_title(m, false, picture);
    expect_picture(console::take_snapshot(m.state(), "again", 0));
  }
  show_title(m, true, picture);
  expect_text_title(console::take_snapshot(m.state(), "no picture", 0));
}

TEST(TitlePicture, MissingOrDamagedFileFails) {
  for (const char* bytes : {"", "\xFD\x00\xB8", "\x01\x00\xB8\x00\x00\x00\x40"}) {
    const auto disk = fresh_disk();
    if (*bytes) write_file(disk, "elemquiz.img", bytes);
    console::Machine m(on_disk(disk), "elemquiz");
    EXPECT_THROW(load_title_picture(m), console::Failure);
  }
}

}  // namespace
}  // namespace elemquiz
