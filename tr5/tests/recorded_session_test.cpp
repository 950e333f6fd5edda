// Sessions typed as a user types them, in a terminal (tmux) and in a window
// (Xvfb and xdotool), recorded with --record and played again: headless to
// the same disk and the same final screen, and visibly in the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "console/testing.h"
#include "probe_support.h"
#include "tr5_from_outside.h"

namespace {

namespace fs = std::filesystem;
using display_tests::have_tool;
using display_tests::read_file;
using display_tests::shell_word;
using display_tests::wait_for_file;
using display_tests::wait_until;
using tr5_testing::tr5_bin;

std::map<std::string, std::string> files_of(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = read_file(entry.path());
  return files;
}

// A row as the terminal shows it: no blanks at its end.
std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

class RecordedSession : public ::testing::Test {
 protected:
  // tr5 in tmux at 80 x 25 with `args`; the status is written whole when it ends.
  void start_terminal(const std::string& args) {
    tmux_.open();
    tmux_.new_session(tr5_testing::tr5_in_pane("TR5_PRINTER=" + shell_word((dir_ / "letter.txt").string()), disk_,
                                               args, dir_ / "stderr", dir_ / "status"));
  }
  std::string status() {
    wait_for_file(dir_ / "status");
    return read_file(dir_ / "status");
  }

  // tr5 in a window on the X server `display`, with `args`; its process.
  pid_t start_window(const std::string& display, std::vector<std::string> args) {
    return tr5_testing::start_tr5_window(display, disk_, dir_ / "stderr", std::move(args));
  }

  // Plays `script` headless on a fresh disk folder; its final snapshot.
  console::Snapshot replay(const fs::path& script) {
    const fs::path shots = dir_ / "shots";
    fs::create_directories(shots);
    fs::create_directories(replay_disk_);
    const std::string command = "TR5_PRINTER=" + shell_word((dir_ / "replayed_letter.txt").string()) +
                                " TR5_SNAPSHOTS=" + shell_word(shots.string()) + " " + shell_word(tr5_bin()) +
                                " --display headless --disk " + shell_word(replay_disk_.string()) + " --keys " +
                                shell_word(script.string()) + " 2>/dev/null";
    replay_status_ = WEXITSTATUS(std::system(command.c_str()));
    const auto last = console::testing::load_snapshot(shots / "final.json");
    return last ? *last : console::Snapshot{};
  }

  console::testing::TempDir scratch_;
  fs::path dir_ = scratch_.path();
  fs::path disk_ = dir_ / "disk";
  fs::path replay_disk_ = dir_ / "replayed";
  fs::path recording_ = dir_ / "session.txt";
  int replay_status_ = -1;
  tr5_testing::TmuxServer tmux_{dir_};
};

// Through the subscription form to the printed letter, back to the menu and
// out with FINE, each key once the screen asks for it.
TEST_F(RecordedSession, TypedInATerminalItReplaysToTheSameDiskAndScreen) {
  if (!have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  fs::create_directories(disk_);
  start_terminal("--record " + shell_word(recording_.string()));
  ASSERT_TRUE(tmux_.shows("Il clinico")) << tmux_.screen() << read_file(dir_ / "stderr");
  for (int i = 0; i < 5; ++i) tmux_.send("Down");
  tmux_.send("Enter");
  ASSERT_TRUE(tmux_.shows("M) Ritorna al men")) << tmux_.screen();
  tmux_.type("1");
  ASSERT_TRUE(tmux_.shows("Desideri ricevere fattura")) << tmux_.screen();
  tmux_.type("N");
  ASSERT_TRUE(tmux_.shows("Cognome")) << tmux_.screen();
  for (const char* field : {"Mario", "Rossi", "Via Roma 1", "00100 Roma"}) {
    tmux_.type(field);
    tmux_.send("Enter");
  }
  ASSERT_TRUE(tmux_.shows("Premi M per tornare")) << tmux_.screen();
  tmux_.send("Space");
  ASSERT_TRUE(tmux_.shows("Numero  5")) << tmux_.screen();
  for (int i = 0; i < 6; ++i) tmux_.send("Down");
  tmux_.send("Enter");
  ASSERT_TRUE(tmux_.shows("Grazie per aver usato")) << tmux_.screen();
  const std::string last_screen = tmux_.screen();
  tmux_.send("Space");
  ASSERT_EQ(status(), "0\n") << read_file(dir_ / "stderr");

  const std::string script = read_file(recording_);
  EXPECT_NE(script.find("wait "), std::string::npos) << script;
  EXPECT_NE(script.find("keys M\nkeys a\nkeys r\nkeys i\nkeys o\n"), std::string::npos) << script;
  const console::Snapshot last = replay(recording_);
  EXPECT_EQ(replay_status_, 0);
  EXPECT_EQ(files_of(replay_disk_), files_of(disk_));
  EXPECT_NE(read_file(dir_ / "letter.txt").find("Mario"), std::string::npos);
  EXPECT_EQ(read_file(dir_ / "replayed_letter.txt"), read_file(dir_ / "letter.txt"));
  std::string shown;
  for (const std::string& row : last.text) shown += trimmed(row) + "\n";
  EXPECT_EQ(trimmed(shown.substr(0, shown.find_last_not_of('\n') + 1)),
            last_screen.substr(0, last_screen.find_last_not_of('\n') + 1));
}

// Up and down the menu in a window, its colours changed, out with FINE.
TEST_F(RecordedSession, TypedInAWindowItReplaysToTheSameDiskAndScreen) {
  if (!have_tool("Xvfb") || !have_tool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const display_tests::XServer server("1280x1024x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  fs::create_directories(disk_);
  const pid_t tr5 = start_window(server.display(), {"--record", recording_.string()});
  const std::string x = "DISPLAY=" + server.display() + " ";
  const std::string id = tr5_testing::focus_window(server.display(), "^TR 5 - menu");
  EXPECT_FALSE(id.empty()) << read_file(dir_ / "stderr");
  int status = -1;
  if (!id.empty()) {
    auto key = [&](const std::string& k) { std::system((x + "xdotool key " + k + " >/dev/null 2>&1").c_str()); };
    // Up and down the menu, its monochrome colours (kept in menu.ini), then FINE.
    for (const char* k : {"Down", "Down", "Down", "Up", "m"}) key(k);
    for (int i = 0; i < 8; ++i) key("Down");
    key("Return");
    status = tr5_testing::press_until_ended(server.display(), tr5, "space");
  }
  tr5_testing::kill_unless_ended(tr5, status);
  ASSERT_TRUE(WIFEXITED(status)) << read_file(dir_ / "stderr");
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(dir_ / "stderr");
  const std::string script = read_file(recording_);
  EXPECT_NE(script.find("key Down\n"), std::string::npos) << script;
  EXPECT_NE(script.find("wait "), std::string::npos) << script;
  const console::Snapshot last = replay(recording_);
  EXPECT_EQ(replay_status_, 0) << script;
  EXPECT_EQ(files_of(replay_disk_), files_of(disk_));
  EXPECT_NE(last.text.at(3).find("Grazie per aver usato il dischetto di TR 5 !"), std::string::npos);
}

// A script played in the terminal at its own pace: the user's keys wait
// until it ends, and Esc twice hands the keyboard back at once.
TEST_F(RecordedSession, PlayedInATerminalTheUsersKeysWaitUntilEscTwice) {
  if (!have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  fs::create_directories(disk_);
  const fs::path script = dir_ / "script.txt";
  console::testing::write_file(script, "wait 0.3\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n"
                                       "wait 600\nkeys 1\n");
  start_terminal("--keys " + shell_word(script.string()));
  ASSERT_TRUE(tmux_.shows("M) Ritorna al men")) << tmux_.screen() << read_file(dir_ / "stderr");
  // While the script waits, an M (back to the menu) goes nowhere.
  tmux_.type("M");
  tmux_.send("Escape");
  tmux_.send("Escape");
  // The keyboard is the user's: the 1 the script would type in ten minutes comes now.
  tmux_.type("1");
  ASSERT_TRUE(tmux_.shows("Desideri ricevere fattura")) << tmux_.screen();
  tmux_.type("N");
  ASSERT_TRUE(tmux_.shows("Cognome")) << tmux_.screen();
  tmux_.send("C-c");
  EXPECT_EQ(status(), "130\n");
}

// Ctrl+C ends a session too: the recording is put in place, whole.
TEST_F(RecordedSession, AnInterruptedSessionLeavesItsRecordingWhole) {
  if (!have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  fs::create_directories(disk_);
  start_terminal("--record " + shell_word(recording_.string()));
  ASSERT_TRUE(tmux_.shows("Il clinico")) << tmux_.screen() << read_file(dir_ / "stderr");
  tmux_.send("Down");
  tmux_.send("Down");
  tmux_.send("C-c");
  EXPECT_EQ(status(), "130\n");
  // whatever the menu had taken by then, every line whole: it plays
  const std::string script = read_file(recording_);
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(script.back(), '\n');
  replay(recording_);
  EXPECT_EQ(replay_status_, 3) << script;
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".session.txt"), std::string::npos) << "left beside it";
}

// Without speech-dispatcher the reader cannot speak, and tr5 says so
// instead of starting silent.
TEST_F(RecordedSession, TheReaderWithoutSpeechDispatcherSaysWhatIsMissing) {
  if (!have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  if (std::system("ldconfig -p 2>/dev/null | grep -q libspeechd.so.2") == 0)
    GTEST_SKIP() << "speech-dispatcher is installed here";
  fs::create_directories(disk_);
  start_terminal("--speak");
  EXPECT_EQ(status(), "2\n");
  EXPECT_NE(read_file(dir_ / "stderr").find("the reader needs speech-dispatcher (libspeechd.so.2)"), std::string::npos)
      << read_file(dir_ / "stderr");
}

// A script played in a window drives the disk there, at its own pace.
TEST_F(RecordedSession, PlayedInAWindowTheScriptDrivesTheDisk) {
  if (!have_tool("Xvfb") || !have_tool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const display_tests::XServer server("1280x1024x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  fs::create_directories(disk_);
  const fs::path script = dir_ / "script.txt";
  console::testing::write_file(script, "wait 0.2\nkey Down\nkey Down\nkey Enter\n");
  const pid_t tr5 = start_window(server.display(), {"--keys", script.string()});
  EXPECT_TRUE(wait_until([&] { return !tr5_testing::window_titled(server.display(), "^TR 5 - letfermo").empty(); }))
      << read_file(dir_ / "stderr");
  kill(tr5, SIGTERM);
  int status = 0;
  waitpid(tr5, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
}

// A program started by itself records its session as tr5 does.
TEST_F(RecordedSession, AProgramAloneRecordsWithTr5Record) {
  fs::create_directories(disk_);
  const fs::path keys = dir_ / "keys.txt";
  console::testing::write_file(keys, "wait 1.5\nkey Down\nwait 0.25\nkey Down\nkey Up\n");
  const std::string command = "cd " + shell_word(disk_.string()) + " && TR5_DISPLAY=headless TR5_KEYS=" +
                              shell_word(keys.string()) + " TR5_RECORD=" + shell_word(recording_.string()) +
                              " TR5_SNAPSHOTS=" + shell_word(dir_.string()) + " " +
                              shell_word(std::string(TR5_BIN_DIR) + "/menu") + " 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 3);
  const std::string script = read_file(recording_);
  EXPECT_NE(script.find("\nwait 1.500\nkey Down\nwait 0.250\nkey Down\nkey Up\n"), std::string::npos) << script;
}

}  // namespace
