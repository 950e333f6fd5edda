#pragma once
// elemquiz on the headless test harness, and the disks its tests share.
#include <string>
#include <vector>

#include "console/machine.h"
#include "console/picture.h"
#include "console/testing.h"
#include "elemquiz.h"

namespace elemquiz_test {

using console::testing::expect_shown;
using console::testing::ScratchDisk;
using console::testing::Shown;

struct ElemquizRun : console::testing::HeadlessProgram {
  ElemquizRun() : HeadlessProgram("elemquiz", elemquiz::run) {}
};

// The five-question level of tests/data (right keys A, B, C, D, A) as every level.
void install_levels(const ScratchDisk& disk, const std::string& fixture = "cinque.liv");
// A level of `count` questions whose right keys are `right` (one letter each).
std::string generated_level(const std::string& right);

// A striped picture, and its file on the disk as "elemquiz.img".
console::GraphicsBuffer fixture_picture();
void install_picture(const ScratchDisk& disk);
// The graphics buffer as a snapshot shows it, row by row.
std::vector<std::string> pixel_rows(const console::GraphicsBuffer& buffer);

// Ticks of a sound log from entry `from` on.
double ticks(const std::vector<std::string>& sound_log, std::size_t from = 0);

// Keys that answer each question and continue: "ac" per question.
std::string answer_keys(const std::string& answers);

// The text title page is on the screen.
void expect_text_title(const console::Snapshot& snap);
// The picture of install_picture is on the screen.
void expect_picture(const console::Snapshot& snap);

}  // namespace elemquiz_test
