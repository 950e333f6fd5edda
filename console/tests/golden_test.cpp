// Golden snapshots: a screen is compared whole, a difference is shown line by
// line with the run's screen written beside the golden one, and
// TR5_UPDATE_GOLDEN=1 takes the run's screen as golden.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "console/testing.h"

namespace {

namespace fs = std::filesystem;
using console::testing::expect_golden;
using console::testing::read_file;
using console::testing::TempDir;

console::Snapshot screen(const std::string& row3) {
  console::Snapshot s;
  s.name = "page";
  s.mode = "text80";
  for (auto& row : s.text) row = std::string(80, ' ');
  for (auto& row : s.attr) row = std::string(160, '0');
  s.text[2] = row3 + std::string(80 - row3.size(), ' ');
  return s;
}

// Writes the golden file of `s` as the update switch does.
void update_golden(const console::Snapshot& s, const fs::path& folder) {
  ::setenv("TR5_UPDATE_GOLDEN", "1", 1);
  expect_golden(s, folder);
  ::unsetenv("TR5_UPDATE_GOLDEN");
}

TEST(GoldenSnapshot, TheSameScreenPassesAndLeavesNothingBeside) {
  const TempDir dir;
  update_golden(screen("CIAO"), dir.path());
  ASSERT_TRUE(fs::exists(dir / "page.json"));
  expect_golden(screen("CIAO"), dir.path());
  EXPECT_FALSE(fs::exists(dir / "page-actual.json"));
}

TEST(GoldenSnapshot, AChangedCellFailsWithItsRowAndTheRunsScreenBeside) {
  const TempDir dir;
  update_golden(screen("CIAO"), dir.path());
  EXPECT_NONFATAL_FAILURE(expect_golden(screen("CIA0"), dir.path()), "text row 3:\n  golden     \"CIAO");
  EXPECT_EQ(read_file(dir / "page-actual.json"), console::snapshot_json(screen("CIA0")));
  // Only the row that differs is named.
  EXPECT_EQ(console::testing::snapshot_difference(read_file(dir / "page.json"), read_file(dir / "page-actual.json"))
                .find("row 4"),
            std::string::npos);
  // Taken as golden, it passes, and the run's file beside goes.
  update_golden(screen("CIA0"), dir.path());
  EXPECT_FALSE(fs::exists(dir / "page-actual.json"));
  expect_golden(screen("CIA0"), dir.path());
}

TEST(GoldenSnapshot, AMissingGoldenFileFailsAndSaysHowToWriteIt) {
  const TempDir dir;
  EXPECT_NONFATAL_FAILURE(expect_golden(screen("CIAO"), dir.path()), "TR5_UPDATE_GOLDEN=1");
  EXPECT_TRUE(fs::exists(dir / "page-actual.json"));
}

}  // namespace
