// Sessions recorded as key scripts, and played again to the same screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../display/shared/key_script.h"
#include "console/headless.h"
#include "console/machine.h"
#include "console/recording.h"
#include "console/testing.h"

namespace {

namespace fs = std::filesystem;
using console::Key;
using console::testing::read_file;
using console::testing::TempDir;
using console::testing::write_file;

TEST(Recording, EachKeyIsWrittenAsTheStepThatGivesItBack) {
  const struct {
    Key key;
    const char* line;
  } cases[] = {
      {{'a', 0}, "keys a"},          {{'#', 0}, "keys #"},          {{0x85, 0}, "keys à"},
      {{32, 57}, "key Space"},       {{13, 28}, "key Enter"},       {{27, 1}, "key Esc"},
      {{8, 14}, "key Backspace"},    {{9, 15}, "key Tab"},          {{0, 72}, "key Up"},
      {{0, 113}, "key Alt+F10"},     {{0, 59}, "key F1"},           {{0, 83}, "key Del"},
      {{3, 0}, "key code 3"},        {{127, 0}, "key code 127"},    {{0, 30}, "key ext 30"},
  };
  for (const auto& c : cases) {
    const std::string lines = console::recorded_lines(c.key, 0);
    EXPECT_EQ(lines, std::string(c.line) + "\n");
    const console::KeyScript script = console::parse_key_script(lines);
    ASSERT_EQ(script.steps.size(), 1u) << c.line;
    const console::ScriptStep& step = script.steps[0];
    const console::Key key = step.kind == console::ScriptStep::Kind::keys
                                      ? console::Key{static_cast<std::uint8_t>(step.text.at(0)), 0}
                                      : step.key;
    EXPECT_EQ(key.code, c.key.code) << c.line;
    if (c.key.code == 0) {
      EXPECT_EQ(key.scan, c.key.scan) << c.line;
    }
  }
}

TEST(Recording, PausesAreWaitStepsToTheMillisecond) {
  const struct {
    double pause;
    const char* lines;
  } cases[] = {{0, "keys x\n"},
               {0.0004, "keys x\n"},
               {0.0006, "wait 0.001\nkeys x\n"},
               {1.2346, "wait 1.235\nkeys x\n"},
               {754.5, "wait 754.500\nkeys x\n"}};
  for (const auto& c : cases) EXPECT_EQ(console::recorded_lines(Key{'x', 0}, c.pause), c.lines) << c.pause;
}

// Shows each key with the tick it came at, read in each way a program reads:
// a waiting read, a pause and a timed read, a flush, a polling loop; Esc ends.
int timing_program(console::Machine& m) {
  auto& s = m.screen();
  auto show = [&](const std::optional<Key>& k) {
    const long tick = static_cast<long>(m.clock().timer() * 18.2);
    s.print_line((k ? std::string(1, static_cast<char>(k->code ? k->code : '*')) : std::string("-")) + " " +
                 std::to_string(tick));
    return k && k->code == 27;
  };
  for (;;) {
    if (show(m.keyboard().wait())) return 0;
    m.clock().pause(1.0);  // keys typed meanwhile wait in the buffer
    if (show(m.keyboard().wait_for(2.0))) return 0;
    m.clock().pause(0.5);
    m.keyboard().flush();  // and these are dropped
    std::optional<Key> k;
    while (!(k = m.keyboard().poll())) {
    }
    if (show(k)) return 0;
  }
}

struct Session {
  std::string final_text;
  std::string recording;
};

// Runs the timing program on the headless display with `script`, recording
// to `file` when given.
Session run_timing(const std::string& script, const fs::path& file = {}) {
  TempDir disk;
  console::Settings settings;
  settings.display = console::DisplayKind::headless;
  settings.disk_dir = disk.path().string();
  settings.keys_script = script;
  settings.record_file = file.string();
  Session session;
  {
    console::Machine m(settings, "timing");
    console::run_on(m, timing_program);
    const console::Snapshot* last = console::headless_record(m).find_snapshot("final");
    for (const std::string& row : last->text) session.final_text += row + "\n";
  }
  if (!file.empty()) session.recording = read_file(file);
  return session;
}

TEST(Recording, ARecordedSessionPlaysAgainToTheSameScreen) {
  TempDir dir;
  const std::string script =
      "wait 0.5\nkeys a\n"   // a waiting read
      "typeahead bz\n"       // the timed read takes b; the flush drops z
      "wait 0.25\nkeys q\n"  // the polling loop
      "wait 2.5\nkeys c\n"   // a waiting read again
      "wait 2.5\nkeys d\n"   // too late for the timed read ('-'): the polling loop's
      "wait 0.1\nkeys e\n"
      "typeahead xx\n"       // the timed read takes one, the flush drops the other
      "wait 1\nkey Esc\n";
  const Session first = run_timing(script, dir.path() / "session.txt");
  EXPECT_NE(first.recording.find("\nwait 0.500\nkeys a\nkeys b\nwait 0.250\nkeys q\n"), std::string::npos)
      << first.recording;
  EXPECT_NE(first.final_text.find("- "), std::string::npos) << first.final_text;
  // Keys flushed were never the program's.
  EXPECT_EQ(first.recording.find("keys z"), std::string::npos);
  EXPECT_EQ(first.recording.find("keys x"), first.recording.rfind("keys x"));
  const Session again = run_timing(first.recording, dir.path() / "again.txt");
  EXPECT_EQ(again.final_text, first.final_text);
  // A recording of a replay is the recording.
  EXPECT_EQ(again.recording, first.recording);
}

// A program that looks at the recording while the session goes on.
TEST(Recording, LinesReachTheFileAsTheyAreTypedAndTheNameOnlyAtTheEnd) {
  TempDir dir;
  const fs::path file = dir.path() / "session.txt";
  console::Settings settings;
  settings.display = console::DisplayKind::headless;
  settings.disk_dir = dir.path().string();
  settings.keys_script = "keys ab\nkey Esc\n";
  settings.record_file = file.string();
  std::string beside;
  bool named_early = true;
  {
    console::Machine m(settings, "look");
    console::run_on(m, [&](console::Machine& machine) {
      machine.keyboard().wait();
      machine.keyboard().wait();
      named_early = fs::exists(file);
      for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind(".session.txt.tmp", 0) == 0) beside = read_file(entry.path());
      return 0;
    });
  }
  EXPECT_FALSE(named_early);
  EXPECT_NE(beside.find("keys a\nkeys b\n"), std::string::npos) << beside;
  EXPECT_NE(read_file(file).find("keys a\nkeys b\n"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), "session.txt") << "nothing left beside it";
}

TEST(Recording, ALinkAtTheNameIsReplacedNeverWrittenThrough) {
  TempDir dir;
  const fs::path elsewhere = dir.path() / "precious.txt";
  write_file(elsewhere, "keep me\n");
  fs::create_symlink(elsewhere, dir.path() / "session.txt");
  run_timing("key Esc\n", dir.path() / "session.txt");
  EXPECT_EQ(read_file(elsewhere), "keep me\n");
  EXPECT_FALSE(fs::is_symlink(dir.path() / "session.txt"));
  EXPECT_NE(read_file(dir.path() / "session.txt").find("key Esc\n"), std::string::npos);
}

TEST(Recording, AFileThatCannotBeMadeIsSaidBeforeTheSessionStarts) {
  TempDir dir;
  console::Settings settings;
  settings.display = console::DisplayKind::headless;
  settings.disk_dir = dir.path().string();
  settings.keys_script = "key Esc\n";
  settings.record_file = (dir.path() / "missing" / "session.txt").string();
  try {
    console::Machine m(settings, "none");
    FAIL() << "the machine opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot record the session to " + settings.record_file), std::string::npos)
        << e.what();
  }
}

}  // namespace
