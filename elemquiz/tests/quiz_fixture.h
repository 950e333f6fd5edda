#pragma once
// Disks and key-script runs for the tests of elemquiz.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/headless.h"
#include "console/machine.h"
#include "console/picture.h"

namespace elemquiz_test {

// A fresh empty folder for one test.
std::filesystem::path fresh_disk();

void write_file(const std::filesystem::path& disk, const std::string& name, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);
std::string read_file(const std::filesystem::path& disk, const std::string& name);

// The five-question level of tests/data (right keys A, B, C, D, A) as every level.
void install_levels(const std::filesystem::path& disk, const std::string& fixture = "cinque.liv");
// A level of `count` questions whose right keys are `right` (one letter each).
std::string generated_level(const std::string& right);

// A striped picture, and its file on the disk as "elemquiz.img".
console::GraphicsBuffer fixture_picture();
void install_picture(const std::filesystem::path& disk);
// The graphics buffer as a snapshot shows it, row by row.
std::vector<std::string> pixel_rows(const console::GraphicsBuffer& buffer);

struct ScriptRun {
  std::unique_ptr<console::Machine> machine;
  int status = -1;

  const console::Snapshot& snap(const std::string& name) const;
  // Ticks of the sound log from entry `from` on.
  double ticks(std::size_t from = 0) const;
  std::size_t tones() const { return console::headless_record(*machine).sound_log().size(); }
};

ScriptRun run_script(const std::filesystem::path& disk, const std::string& script);

// Keys that answer each question and continue: "ac" per question.
std::string answer_keys(const std::string& answers);

}  // namespace elemquiz_test

namespace elemquiz_test {

// One expected text on a snapshot, with its attribute (-1: any).
struct Shown {
  int row;
  int col;
  std::string text;
  int attr = -1;
};
void expect_shown(const console::Snapshot& snap, const std::vector<Shown>& expected);
// The text title page is on the screen.
void expect_text_title(const console::Snapshot& snap);
// The picture of install_picture is on the screen.
void expect_picture(const console::Snapshot& snap);

}  // namespace elemquiz_test
