/*
 * Checks the steps tr5 takes around its machine: reading the command line, filling the disk folder
 * and running a disk program as a child process. The command line cases run from plain acceptance,
 * through the values kept, to a comparison with what the environment variables accept and to the
 * wording of the manual and usage.md. Parsing reports through its returned text, empty for
 * success, and leaves its results in the Options passed in. The folder and child process cases
 * work on real files in a temporary folder. Several cases change the environment of the test
 * process itself, so they are not independent of other code that reads it at the same time.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <fstream>
#include <sstream>

#include "console/setting_table.h"
#include "console/testing.h"
#include "batch.h"
#include "setup.h"
#include "run_child.h"

namespace {

namespace fs = std::filesystem;

using console::testing::read_file;
using console::testing::TempDir;
using console::testing::write_file;

struct ArgsCase {
  std::vector<std::string> args;
  bool ok;
};
// GoogleTest finds this by argument-dependent lookup and uses it to name a failing case, so
// {"--memory", "lots"} prints as [--memory lots].
void PrintTo(const ArgsCase& c, std::ostream* os) {
  *os << '[';
  // The separator is chosen by address, not by text, so an argument that repeats the first one
  // still gets its blank. With no arguments the body never runs, and front() is not called on an
  // empty vector.
  for (const std::string& a : c.args) *os << (&a == &c.args.front() ? "" : " ") << a;
  *os << ']';
}

// Its instances run under the suite name Cases/CommandLine, which keeps them apart from the plain
// TEST cases below that use CommandLine as their suite name.
class CommandLine : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, AcceptsTheMachineSettings) {
  tr5::Options options;
  EXPECT_EQ(tr5::parse_command_line(GetParam().args, options).empty(), GetParam().ok);
}

// Both spellings are covered, "--memory 256" and "--display=window". A value that is missing or
// empty is refused ("--disk" alone, "--printer="), and so is a value given to a plain switch
// ("--speak=yes").
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(ArgsCase{{}, true}, ArgsCase{{"--display", "headless", "--memory", "256"}, true},
                      ArgsCase{{"--display=window", "--adapter=mono", "--printer=off", "--disk=/tmp"}, true},
                      ArgsCase{{"--adapter", "colour", "--printer", "out.txt"}, true}, ArgsCase{{"--help"}, true},
                      ArgsCase{{"--display", "tv"}, false}, ArgsCase{{"--memory", "lots"}, false},
                      ArgsCase{{"--memory", "70000"}, false}, ArgsCase{{"--memory", "-1"}, false},
                      ArgsCase{{"--adapter", "hercules"}, false}, ArgsCase{{"--disk"}, false},
                      ArgsCase{{"--printer="}, false}, ArgsCase{{"prevo"}, false}, ArgsCase{{"--keys", "x"}, true},
                      ArgsCase{{"--keys"}, false}, ArgsCase{{"--record", "session.txt", "--speak"}, true},
                      ArgsCase{{"--record="}, false}, ArgsCase{{"--speak=yes"}, false},
                      ArgsCase{{"--printer-encoding", "cp437"}, true}, ArgsCase{{"--printer-encoding=utf8"}, true},
                      ArgsCase{{"--printer-encoding", "latin1"}, false}, ArgsCase{{"--run", "elemquiz"}, true},
                      ArgsCase{{"--run=PLOTFRAC"}, true}, ArgsCase{{"--run", "clinico"}, false},
                      ArgsCase{{"--run", "type addio.txt"}, false}, ArgsCase{{"--run"}, false}));

TEST(CommandLine, KeepsTheValues) {
  tr5::Options options;
  ASSERT_EQ(tr5::parse_command_line({"--memory", "256", "--adapter=mono", "--disk", "d"}, options), "");
  // Machine settings are kept under the names of their environment variables, with the number
  // still as text. The whole map is compared, so a setting that was not given must be absent
  // rather than filled with a default; the disk folder is held outside the map.
  EXPECT_EQ(options.machine, (std::map<std::string, std::string>{{"TR5_MEMORY_KB", "256"}, {"TR5_ADAPTER", "mono"}}));
  EXPECT_EQ(options.disk, "d");
}

// The words of a setting are one rule: what the environment takes, the
// option takes, and both refuse the rest with the same message.
TEST(CommandLine, TakesTheWordsOfTheEnvironmentWithItsMessage) {
  const struct {
    const char* variable;
    const char* value;
    const char* taken;  // nullptr: refused
  } cases[] = {
      {"TR5_ADAPTER", "colour", "colour"},       {"TR5_ADAPTER", "color", "colour"},
      {"TR5_ADAPTER", "mono", "mono"},           {"TR5_ADAPTER", "Mono", nullptr},
      {"TR5_PRINTER_ENCODING", "utf8", "utf8"},  {"TR5_PRINTER_ENCODING", "utf-8", "utf8"},
      {"TR5_PRINTER_ENCODING", "cp437", "cp437"}, {"TR5_PRINTER_ENCODING", "latin1", nullptr},
      {"TR5_DISPLAY", "terminal", "terminal"},   {"TR5_DISPLAY", "tv", nullptr},
      {"TR5_MEMORY_KB", "256", "256"},           {"TR5_MEMORY_KB", "65536", nullptr},
      {"TR5_MEMORY_KB", " 256", nullptr},        {"TR5_MEMORY_KB", "lots", nullptr},
      {"TR5_SOUND", "off", "off"},               {"TR5_SOUND", "no", nullptr},
      {"TR5_PRINTER", "off", "off"},             {"TR5_PRINTER", "lettera.txt", "lettera.txt"},
  };
  for (const auto& c : cases) {
    const console::MachineSetting* setting = console::setting_of_variable(c.variable);
    ASSERT_NE(setting, nullptr) << c.variable;
    tr5::Options options;
    const std::string option_error = tr5::parse_command_line({setting->option, c.value}, options);
    // Stays empty unless the environment's check throws, so empty means accepted here just as it
    // does for option_error.
    std::string env_error;
    ::setenv(c.variable, c.value, 1);
    try {
      console::setting_from_environment(c.variable);
    } catch (const std::invalid_argument& e) {
      env_error = e.what();
    }
    ::unsetenv(c.variable);
    if (c.taken) {
      EXPECT_EQ(option_error, "") << c.variable << "=" << c.value;
      EXPECT_EQ(env_error, "") << c.variable << "=" << c.value;
      // The stored word can differ from the one given: "color" is kept as "colour" and "utf-8" as
      // "utf8".
      EXPECT_EQ(options.machine[c.variable], c.taken) << c.variable << "=" << c.value;
    } else {
      EXPECT_NE(option_error, "") << c.variable << "=" << c.value;
      // The environment's message opens with the variable's name and the option's with the option,
      // so the name is cut off and the remainders compared. For TR5_SOUND the cut is after 9
      // characters. The min keeps substr from throwing std::out_of_range when env_error is empty.
      const std::string rest = env_error.substr(std::min(env_error.size(), std::strlen(c.variable)));
      EXPECT_EQ(option_error, setting->option + rest) << c.variable << "=" << c.value;
    }
  }
}

// Every machine setting, its option and its documented words are in the
// manual and in docs/usage.md.
TEST(CommandLine, EverySettingIsDocumented) {
  const std::string manual = read_file(fs::path(TR5_DOCS_DIR) / "tr5.6.in");
  const std::string usage = read_file(fs::path(TR5_DOCS_DIR) / "usage.md");
  // The manual writes a '-' of an option as "\-".
  const auto roff = [](std::string text) {
    // The search resumes two places on, past the inserted backslash and the dash it moved; one
    // place on would find the same dash for ever. "--run" becomes "\-\-run".
    for (std::size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 2)) text.insert(at, "\\");
    return text;
  };
  for (const console::MachineSetting& s : console::machine_settings()) {
    EXPECT_NE(manual.find(std::string(".B ") + s.variable + "\n"), std::string::npos) << s.variable;
    EXPECT_NE(usage.find(std::string("`") + s.variable + "`"), std::string::npos) << s.variable;
    // A setting may have an empty option; then only its variable has to be documented.
    if (*s.option) {
      EXPECT_NE(manual.find(roff(s.option)), std::string::npos) << s.option;
      std::string value = s.value;
      // usage.md writes the bar as "\|", as a Markdown table cell needs, so "a|b" is looked for as
      // "a\|b". The step of two again skips the bar just escaped.
      for (std::size_t at = value.find('|'); at != std::string::npos; at = value.find('|', at + 2)) value.insert(at, "\\");
      const std::string written = std::string("`") + s.option + (value.empty() ? "" : " " + value) + "`";
      EXPECT_NE(usage.find(written), std::string::npos) << s.option;
    }
    // Words that carry a means are passed over, so they may be left out of the docs.
    for (const console::SettingWord& w : s.words)
      if (!w.means) {
        EXPECT_NE(manual.find(w.word), std::string::npos) << s.variable << " " << w.word;
        EXPECT_NE(usage.find(w.word), std::string::npos) << s.variable << " " << w.word;
      }
  }
}

// Each program of the disk is named in the manual and in docs/usage.md.
TEST(DiskPrograms, EachIsNamedInTheDocs) {
  const std::string manual = read_file(fs::path(TR5_DOCS_DIR) / "tr5.6.in");
  const std::string usage = read_file(fs::path(TR5_DOCS_DIR) / "usage.md");
  for (const std::string_view program : tr5::kDiskPrograms) {
    const std::string name(program);
    // The name may stand alone on a .B line or open a .BR line with more text after it. The
    // newline in front and the newline or blank behind keep a longer name from matching.
    EXPECT_TRUE(manual.find("\n.B " + name + "\n") != std::string::npos ||
                manual.find("\n.BR " + name + " ") != std::string::npos)
        << name;
    EXPECT_NE(usage.find("`" + name + "`"), std::string::npos) << name;
  }
}

// clinico is on the menu but not on the disk: --run names what is.
TEST(DiskPrograms, RunRefusesAProgramNotOnTheDiskNamingThoseThatAre) {
  tr5::Options options;
  // The full text is compared, so the order of the programs in the list matters too.
  EXPECT_EQ(tr5::parse_command_line({"--run", "clinico"}, options),
            "--run takes a program of the disk: menu, prevo, elemquiz, plotfrac or letfermo, not 'clinico'");
}

TEST(DiskFolder, UserFolderFollowsXdgThenHome) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  // Copied before the first setenv, which may invalidate the pointer getenv returned.
  const std::string saved_xdg = old_xdg ? old_xdg : "";
  ::setenv("XDG_DATA_HOME", "/data/here", 1);
  EXPECT_EQ(tr5::user_disk_folder(), fs::path("/data/here/tr5-disk"));
  ::unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(tr5::user_disk_folder(), fs::path(home) / ".local/share/tr5-disk");
  }
  // If the variable was unset at the start, the unsetenv above has already restored that state.
  if (old_xdg) ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
}

TEST(DiskFolder, CopiesOnlyWhatIsMissingAndLeavesTheShippedCopyAlone) {
  TempDir t;
  const fs::path shipped = t.path() / "shipped", user = t.path() / "user" / "tr5-disk";
  fs::create_directories(shipped);
  write_file(shipped / "addio.txt", "ciao\r\n");
  // Differs from the user's letfermo.res only in case, and must count as already there.
  write_file(shipped / "LETFERMO.RES", "shipped scores");
  write_file(shipped / "livello.01", "domande");
  fs::permissions(shipped / "livello.01", fs::perms::owner_read);
  // With files and folder read-only, an ordinary user's write into the shipped copy would fail
  // instead of passing unnoticed.
  fs::permissions(shipped, fs::perms(0555));
  fs::create_directories(user);
  write_file(user / "letfermo.res", "my scores");
  write_file(user / "menu.ini", " 1 \r\n 18 \r\n 0 \r\n");

  const auto copied = tr5::fill_disk_folder(shipped, user);
  EXPECT_EQ(copied, (std::vector<std::string>{"addio.txt", "livello.01"}));
  EXPECT_EQ(read_file(user / "letfermo.res"), "my scores");
  // The four are letfermo.res, menu.ini and the two copied files. A fifth entry would mean
  // LETFERMO.RES was added beside the user's file, or something was left over from copying.
  EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 4);
  EXPECT_EQ(read_file(user / "menu.ini"), " 1 \r\n 18 \r\n 0 \r\n");
  EXPECT_EQ(read_file(user / "livello.01"), "domande");
  // The shipped file is read-only, yet its copy must be writable by the user.
  EXPECT_TRUE((fs::status(user / "livello.01").permissions() & fs::perms::owner_write) != fs::perms::none);
  // a second run finds everything there
  write_file(user / "addio.txt", "changed by the user");
  EXPECT_TRUE(tr5::fill_disk_folder(shipped, user).empty());
  EXPECT_EQ(read_file(user / "addio.txt"), "changed by the user");
  EXPECT_EQ(read_file(shipped / "LETFERMO.RES"), "shipped scores");
  // Files cannot be removed from a folder without write permission, so it is given back before the
  // temporary folder goes.
  fs::permissions(shipped, fs::perms(0755));
}

TEST(Spawn, RunsTheProgramInTheDiskFolderWithoutArguments) {
  TempDir t;
  const fs::path bin = t.path() / "bin", disk = t.path() / "disk";
  fs::create_directories(bin);
  fs::create_directories(disk);
  // Records the argument count, working folder and an inherited variable. The relative name
  // "where" puts the record in the folder the child runs in, which is how the test finds it under
  // disk.
  write_file(bin / "prevo", "#!/bin/sh\necho \"$# $PWD $TR5_SPAWN_MARK\" > where\nexit 7\n");
  write_file(bin / "plotfrac", "#!/bin/sh\nkill -SEGV $$\n");
  fs::permissions(bin / "prevo", fs::perms(0755));
  fs::permissions(bin / "plotfrac", fs::perms(0755));
  ::setenv("TR5_SPAWN_MARK", "passed", 1);
  const tr5::ChildResult ran = tr5::run_disk_program(bin, "prevo", disk);
  EXPECT_EQ(ran.kind, tr5::ChildResult::exited);
  EXPECT_EQ(ran.status, 7);
  EXPECT_EQ(read_file(disk / "where"), "0 " + disk.string() + " passed\n");
  const tr5::ChildResult died = tr5::run_disk_program(bin, "plotfrac", disk);
  EXPECT_EQ(died.kind, tr5::ChildResult::died);
  // For a child that died, status holds the signal number; for one that exited, its exit code, as
  // with the 7 above.
  EXPECT_EQ(died.status, SIGSEGV);
  // No letfermo was written into bin, so there is nothing to start, and that is told apart from a
  // program that ran and failed.
  EXPECT_EQ(tr5::run_disk_program(bin, "letfermo", disk).kind, tr5::ChildResult::not_started);
}

}  // namespace
