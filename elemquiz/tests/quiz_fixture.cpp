/*
 * Builds the disk contents that the tests share and checks the two forms of the title page. Level
 * files and the picture are made from simple rules, so expected screens can be worked out from the
 * same rules instead of being stored. The picture check builds the picture again and compares it
 * with a snapshot, so it depends on install_picture having used the same pattern.
 */
#include "quiz_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace elemquiz_test {

// The same bytes serve as all five levels, so one string of right answers passes any of them.
void install_levels(const ScratchDisk& disk, const std::string& fixture) {
  const std::string bytes = console::testing::read_file(std::filesystem::path(ELEMQUIZ_TEST_DATA) / fixture);
  for (int level = 1; level <= 5; ++level) disk.write("livello.0" + std::to_string(level), bytes);
}

// For "b" the result is a count of 1, two quoted texts, four quoted answers and the line B,b:
// eight items after the count, as the loader expects.
std::string generated_level(const std::string& right) {
  std::string out = std::to_string(right.size()) + "\r\n";
  for (std::size_t i = 0; i < right.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    out += "\"Domanda " + n + "\",\"seconda riga " + n + "\"\r\n";
    out += "\"risposta a\",\"risposta b\",\"risposta c\",\"risposta d\"\r\n";
    out += std::string(1, static_cast<char>(std::toupper(right[i]))) + "," + std::string(1, right[i]) + "\r\n";
  }
  return out;
}

console::GraphicsBuffer fixture_picture() {
  console::GraphicsBuffer b{};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Blocks 8 pixels wide and 5 high take colours 0 to 3 in turn. Pixel (16, 5) gets (2 + 1) %
      // 4 = 3.
      const int colour = (x / 8 + y / 5) % 4;
      // Neighbouring pixels share a byte, so each is merged in with |=. This relies on the buffer
      // starting at zero.
      b[static_cast<std::size_t>(console::pixel_offset(x, y))] |=
          static_cast<std::uint8_t>(colour << console::pixel_shift(x));
    }
  return b;
}

void install_picture(const ScratchDisk& disk) { disk.write("elemquiz.img", console::encode_picture(fixture_picture())); }

std::vector<std::string> pixel_rows(const console::GraphicsBuffer& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < 200; ++y) {
    std::string row;
    for (int x = 0; x < 320; ++x) row += static_cast<char>('0' + console::pixel_value(b.data(), x, y));
    rows.push_back(row);
  }
  return rows;
}

// A log entry starts with the frequency, followed by the length in ticks; the frequency is read
// just to get past it.
double ticks(const std::vector<std::string>& sound_log, std::size_t from) {
  double total = 0;
  for (std::size_t i = from; i < sound_log.size(); ++i) {
    std::istringstream in(sound_log[i]);
    double frequency = 0, t = 0;
    in >> frequency >> t;
    total += t;
  }
  return total;
}

std::string answer_keys(const std::string& answers) {
  std::string keys;
  for (char a : answers) {
    keys += a;
    keys += 'c';
  }
  return keys;
}

void expect_text_title(const console::Snapshot& snap) {
  EXPECT_EQ(snap.mode, "text80") << snap.name;
  expect_shown(snap, {{3, 35, "Elemquiz", 0x07},
                      {5, 30, "Principi e Proprieta'", 0x07},
                      {20, 30, "H", 0x0F},
                      {20, 31, "elp", 0x07},
                      {22, 45, "F", 0x0F},
                      {22, 46, "ine", 0x07}});
}

void expect_picture(const console::Snapshot& snap) {
  ASSERT_EQ(snap.mode, "graphics") << snap.name;
  const auto rows = pixel_rows(fixture_picture());
  // Checked first because the loop indexes both lists. An ASSERT leaves this function but not the
  // test that called it.
  ASSERT_EQ(snap.pixels.size(), rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y) ASSERT_EQ(snap.pixels[y], rows[y]) << snap.name << " row " << y;
}

}  // namespace elemquiz_test
