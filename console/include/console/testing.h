#pragma once
// The headless test harness of every program, for GoogleTest: the core
// (harness.h) and the checks a test makes on what a run left.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/harness.h"
#include "console/snapshot.h"

namespace console::testing {

// A snapshot file written by the headless display (NAME.json), as the
// snapshot it was; nothing when the file is not there.
std::optional<Snapshot> load_snapshot(const std::filesystem::path& json_file);

// One text expected on a snapshot at (row, col), in an attribute (-1: any).
struct Shown {
  int row;
  int col;
  std::string text;
  int attr = -1;
};
// Compares the snapshot whole with the golden file NAME.json in `folder`.
// On a difference the test fails with the lines that differ, and
// NAME-actual.json is written beside the golden one; with
// TR5_UPDATE_GOLDEN=1 in the environment the golden file is written instead.
void expect_golden(const Snapshot& snap, const std::filesystem::path& folder);

// Runs the program with the script and compares every snapshot the script
// names ("snap NAME" steps) with its golden file in `folder`.
void expect_golden_run(HeadlessProgram& program, const std::string& script, const std::filesystem::path& folder,
                       const RunOptions& options = {});
// The same on the program's scratch disk with the shipped disk's files.
void expect_golden_run_on_shipped_disk(HeadlessProgram& program, const std::string& script,
                                       const std::filesystem::path& folder);

// Adds a test failure for each text that the snapshot does not show.
void expect_shown(const Snapshot& snap, const std::vector<Shown>& expected);

}  // namespace console::testing
