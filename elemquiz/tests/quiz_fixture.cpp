#include "quiz_fixture.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/headless.h"
#include "elemquiz.h"

namespace elemquiz_test {

namespace {

// The folders of this run, removed when the tests end.
struct DiskFolders {
  std::vector<std::filesystem::path> dirs;
  ~DiskFolders() {
    std::error_code ignored;
    for (const auto& dir : dirs) std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace

std::filesystem::path fresh_disk() {
  static DiskFolders folders;
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "elemquiz_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  if (info) name += std::string("_") + info->name();
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  folders.dirs.push_back(dir);
  return dir;
}

void write_file(const std::filesystem::path& disk, const std::string& name, const std::string& bytes) {
  std::ofstream out(disk / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (disk / name).string());
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_file(const std::filesystem::path& disk, const std::string& name) { return read_file(disk / name); }

void install_levels(const std::filesystem::path& disk, const std::string& fixture) {
  const std::string bytes = read_file(std::filesystem::path(ELEMQUIZ_TEST_DATA) / fixture);
  for (int level = 1; level <= 5; ++level) write_file(disk, "livello.0" + std::to_string(level), bytes);
}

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
      const int colour = (x / 8 + y / 5) % 4;
      b[static_cast<std::size_t>(console::pixel_offset(x, y))] |=
          static_cast<std::uint8_t>(colour << console::pixel_shift(x));
    }
  return b;
}

void install_picture(const std::filesystem::path& disk) {
  write_file(disk, "elemquiz.img", console::encode_picture(fixture_picture()));
}

std::vector<std::string> pixel_rows(const console::GraphicsBuffer& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < 200; ++y) {
    std::string row;
    for (int x = 0; x < 320; ++x) row += static_cast<char>('0' + console::pixel_value(b.data(), x, y));
    rows.push_back(row);
  }
  return rows;
}

const console::Snapshot& ScriptRun::snap(const std::string& name) const {
  const console::Snapshot* s = console::headless_record(*machine).find_snapshot(name);
  if (!s) throw std::runtime_error("no snapshot " + name);
  return *s;
}

double ScriptRun::ticks(std::size_t from) const {
  double total = 0;
  const auto& log = console::headless_record(*machine).sound_log();
  for (std::size_t i = from; i < log.size(); ++i) {
    std::istringstream in(log[i]);
    double frequency = 0, t = 0;
    in >> frequency >> t;
    total += t;
  }
  return total;
}

ScriptRun run_script(const std::filesystem::path& disk, const std::string& script) {
  console::Settings settings;
  settings.disk_dir = disk.string();
  settings.keys_script = script;
  ScriptRun run;
  run.machine = std::make_unique<console::Machine>(settings, "elemquiz");
  run.status = console::run_on(*run.machine, elemquiz::run);
  return run;
}

std::string answer_keys(const std::string& answers) {
  std::string keys;
  for (char a : answers) {
    keys += a;
    keys += 'c';
  }
  return keys;
}

}  // namespace elemquiz_test

namespace elemquiz_test {

void expect_shown(const console::Snapshot& snap, const std::vector<Shown>& expected) {
  for (const Shown& e : expected) {
    const int len = static_cast<int>(console::text_length(e.text));
    EXPECT_EQ(snap.text_at(e.row, e.col, len), e.text) << snap.name << " at " << e.row << "," << e.col;
    if (e.attr < 0) continue;
    for (int i = 0; i < len; ++i) {
      EXPECT_EQ(snap.attr_at(e.row, e.col + i), e.attr) << snap.name << " at " << e.row << "," << e.col + i;
    }
  }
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
  ASSERT_EQ(snap.pixels.size(), rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y) ASSERT_EQ(snap.pixels[y], rows[y]) << snap.name << " row " << y;
}

}  // namespace elemquiz_test
