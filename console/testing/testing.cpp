/*
 * Checks screens taken from a running program against golden JSON files and reports differences as
 * test failures. expect_golden_run plays a script, then hands each snapshot the script names to
 * expect_golden, which compares it with NAME.json in the folder. On a mismatch the run's own
 * screen is left beside it as NAME-actual.json, and a later match or update removes that file.
 */
#include "console/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "console/cp437.h"

namespace console::testing {

namespace fs = std::filesystem;

std::optional<Snapshot> load_snapshot(const fs::path& json_file) {
  std::ifstream in(json_file, std::ios::binary);
  // Only a file that cannot be opened gives an empty result; broken JSON or a missing required key
  // throws.
  if (!in) return std::nullopt;
  const nlohmann::json json = nlohmann::json::parse(in);
  Snapshot s;
  s.name = json_file.stem().string();
  s.mode = json.at("mode").get<std::string>();
  s.time = json.at("time").get<double>();
  const auto text = json.at("text").get<std::vector<std::string>>();
  const auto attr = json.at("attr").get<std::vector<std::string>>();
  // The snapshot's rows have a fixed count, so this must come before the copies, which would write
  // past the end with too many rows.
  if (text.size() != s.text.size() || attr.size() != s.attr.size())
    throw std::runtime_error(json_file.string() + " does not hold a whole screen");
  std::copy(text.begin(), text.end(), s.text.begin());
  std::copy(attr.begin(), attr.end(), s.attr.begin());
  const auto& cursor = json.at("cursor");
  s.cursor_row = cursor.at("row").get<int>();
  s.cursor_col = cursor.at("col").get<int>();
  s.cursor_visible = cursor.at("visible").get<bool>();
  s.border = json.at("border").get<int>();
  if (json.contains("pixels")) s.pixels = json.at("pixels").get<std::vector<std::string>>();
  // Kept apart from the text so that an empty speech differs from none at all.
  s.has_speech = json.contains("speech");
  if (s.has_speech) s.speech = json.at("speech").get<std::string>();
  return s;
}

void expect_golden(const Snapshot& snap, const fs::path& folder) {
  const fs::path golden = folder / (snap.name + ".json");
  const fs::path actual = folder / (snap.name + "-actual.json");
  const std::string json = snapshot_json(snap);
  const char* update = std::getenv("TR5_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    fs::create_directories(folder);
    write_file(golden, json);
    fs::remove(actual);
    return;
  }
  // A missing golden file is a failure, not a pass, so a new snapshot cannot go unnoticed.
  if (!fs::is_regular_file(golden)) {
    write_file(actual, json);
    ADD_FAILURE() << "no golden snapshot " << golden << " (TR5_UPDATE_GOLDEN=1 writes it); this run's is "
                  << actual;
    return;
  }
  const std::string difference = snapshot_difference(read_file(golden), json);
  if (difference.empty()) {
    fs::remove(actual);
    return;
  }
  write_file(actual, json);
  ADD_FAILURE() << "the screen " << snap.name << " is not the golden one " << golden << " (this run's: " << actual
                << "; TR5_UPDATE_GOLDEN=1 takes it as golden):\n"
                << difference;
}

void expect_golden_run(HeadlessProgram& program, const std::string& script, const fs::path& folder,
                       const RunOptions& options) {
  program.run(script, options);
  for (const std::string& line : lines_of(script)) {
    if (line.rfind("snap ", 0) != 0) continue;
    // "snap menu 3" has its next blank at 9, giving 4 characters, "menu". Without a second blank
    // the count is huge and substr stops at the end of the line.
    const std::string name = line.substr(5, line.find(' ', 5) - 5);
    if (!program.has_snap(name)) {
      ADD_FAILURE() << "the run took no snapshot " << name;
      // Goes on to the other snapshots, so one run shows all the failures.
      continue;
    }
    expect_golden(program.snap(name), folder);
  }
}

void expect_golden_run_on_shipped_disk(HeadlessProgram& program, const std::string& script, const fs::path& folder) {
  program.disk().install_shipped_disk();
  expect_golden_run(program, script, folder);
}

void expect_shown(const Snapshot& snap, const std::vector<Shown>& expected) {
  for (const Shown& e : expected) {
    const int len = static_cast<int>(text_length(e.text));
    EXPECT_EQ(snap.text_at(e.row, e.col, len), e.text) << snap.name << " at " << e.row << "," << e.col;
    // A negative attribute means only the text is checked.
    if (e.attr < 0) continue;
    for (int i = 0; i < len; ++i)
      EXPECT_EQ(snap.attr_at(e.row, e.col + i), e.attr) << snap.name << " at " << e.row << "," << e.col + i;
  }
}

}  // namespace console::testing
