// The real tr5 and menu, run as the user runs them, on the headless display.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "console/cp437.h"
#include "console/testing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using console::repeat;
using console::testing::expect_shown;
using console::testing::process_gone;
using console::testing::read_file;
using console::testing::wait_until;
using console::testing::write_file;

// A row of the screen: the text and blanks to its end.
std::string pad(std::string text) {
  text.resize(80, ' ');
  return text;
}

// The text of a row has `part` somewhere.
bool row_has(const console::Snapshot& s, int row, const std::string& part) {
  return s.text.at(static_cast<std::size_t>(row - 1)).find(part) != std::string::npos;
}

struct Tr5Run {
  int status = -1;
  std::string out;
  std::string err;
  fs::path snapshots;
  // The snapshot of that name; throws when the run took none.
  console::Snapshot snap(const std::string& name) const {
    std::optional<console::Snapshot> s = console::testing::load_snapshot(snapshots / (name + ".json"));
    if (!s) throw std::runtime_error("the run took no snapshot " + name);
    return *s;
  }
  bool has_snap(const std::string& name) const { return fs::exists(snapshots / (name + ".json")); }
};

// A tr5 started and not yet waited for.
struct Started {
  pid_t pid = -1;
  fs::path out, err;
};

struct Scratch {
  explicit Scratch(console::testing::Reach reach = console::testing::Reach::owner) : root(reach) {
    fs::create_directories(disk());
    fs::create_directories(path / "snaps");
    fs::create_directories(tmp());
    fs::copy_file(fs::path(TR5_SOURCE_DISK) / "addio.txt", disk() / "addio.txt");
  }
  fs::path disk() const { return path / "disk"; }
  // The temporary folder of every run here.
  fs::path tmp() const { return path / "tmp"; }
  fs::path snapshots_dir() const { return path / "snaps"; }
  bool tmp_is_empty() const { return fs::is_empty(tmp()); }
  bool has_snapshots() const { return !fs::is_empty(snapshots_dir()); }
  // Every data file of the disk, for runs that go into the programs.
  void copy_whole_disk() const {
    for (const auto& entry : fs::directory_iterator(TR5_SOURCE_DISK))
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), disk() / entry.path().filename(), fs::copy_options::skip_existing);
  }
  std::string file(const std::string& name) const { return read_file(disk() / name); }

  // tr5 and the menu from a folder of this scratch, where programs can be
  // stood in for.
  void own_programs() {
    bin = path / "bin";
    fs::create_directories(bin);
    for (const char* program : {"tr5", "menu"}) fs::copy_file(fs::path(TR5_BIN_DIR) / program, bin / program);
  }
  // `name` is the stand-in program, doing what `order` says.
  void stand_in(const std::string& name, const std::string& order) const {
    fs::copy_file(TR5_STAND_IN_PROGRAM, bin / name, fs::copy_options::overwrite_existing);
    write_file(disk() / ("stand_in." + name), order + "\n");
  }
  // Our own programs, `name` among them the stand-in doing `order`.
  void own_programs_with_stand_in(const std::string& name, const std::string& order) {
    own_programs();
    stand_in(name, order);
  }
  // The process of a stand-in program once it runs attached, or -1.
  pid_t stand_in_pid(const std::string& name) const {
    const std::string text = read_file(disk() / ("stand_in." + name + ".pid"));
    return text.empty() || text.back() != '\n' ? -1 : static_cast<pid_t>(std::stol(text));
  }

  // Starts bin/tr5 with the arguments, a key script (none: no TR5_KEYS)
  // and extra variables.
  Started start(std::vector<std::string> args, const std::optional<std::string>& script,
                std::map<std::string, std::string> vars = {}) {
    if (script) {
      write_file(path / "keys.txt", *script);
      vars["TR5_KEYS"] = (path / "keys.txt").string();
    }
    if (!vars.count("TR5_SNAPSHOTS")) vars["TR5_SNAPSHOTS"] = (path / "snaps").string();
    if (!vars.count("TR5_PRINTER")) vars["TR5_PRINTER"] = (path / "printer.txt").string();
    vars["TMPDIR"] = tmp().string();
    return spawn((bin / "tr5").string(), std::move(args), vars);
  }
  // Starts `exe` with the arguments, in `folder` when given, its output in
  // files of this scratch; `vars` replace the inherited variables (getenv
  // takes the first) and the TR5_ ones.
  Started spawn(const std::string& exe, std::vector<std::string> args, const std::map<std::string, std::string>& vars,
                const fs::path& folder = {}) {
    const int n = ++runs;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (entry.rfind("TR5_", 0) != 0 && !vars.count(name)) env.push_back(entry);
    }
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    args.insert(args.begin(), exe);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    Started started;
    started.out = path / ("stdout" + std::to_string(n) + ".txt");
    started.err = path / ("stderr" + std::to_string(n) + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&started.pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return started;
  }
  Tr5Run finish(const Started& started) const {
    Tr5Run result;
    result.snapshots = path / "snaps";
    if (started.pid > 0) {
      int status = 0;
      waitpid(started.pid, &status, 0);
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = read_file(started.out);
    result.err = read_file(started.err);
    return result;
  }
  // A program of the disk started by hand in the disk folder, headless, on
  // an empty key script: its status and what it said.
  Tr5Run run_by_hand(const std::string& program) {
    write_file(path / "hand.keys", "");
    return finish(spawn((fs::path(TR5_BIN_DIR) / program).string(), {},
                        {{"TR5_DISPLAY", "headless"},
                         {"TR5_KEYS", (path / "hand.keys").string()},
                         {"TR5_SNAPSHOTS", (path / "snaps").string()}},
                        disk()));
  }
  Tr5Run run(std::vector<std::string> args, const std::optional<std::string>& script,
             std::map<std::string, std::string> vars = {}) {
    return finish(start(std::move(args), script, std::move(vars)));
  }
  // The whole cycle on the headless display, in this scratch's disk folder.
  Tr5Run run_headless(const std::string& script) { return run(headless_args(), script); }
  std::vector<std::string> headless_args() const { return {"--display", "headless", "--disk", disk().string()}; }
  console::testing::TempDir root;
  fs::path path = root.path();
  fs::path bin = TR5_BIN_DIR;  // where tr5 is, and so the programs it starts
  int runs = 0;
};

const std::string kFarewell = repeat("key Down\n", 6) + "key Enter\n";

// Keys that choose the menu's entry `entry` (from 0) and wait past the loading pause.
std::string into_program(int entry) { return repeat("key Down\n", entry) + "key Enter\nwait 3\n"; }

TEST(Tr5Run, HelpSaysHowToRunIt) {
  Scratch s;
  const fs::path data = s.path / "data";
  const Tr5Run r = s.run({"--help"}, "", {{"XDG_DATA_HOME", data.string()}});
  EXPECT_EQ(r.status, 0);
  // every option, every machine setting, the disk folder as it is here,
  // how to quit and the keys of the window
  const std::vector<std::string> words = {
      "--display", "--memory", "--adapter", "--printer", "--printer-encoding", "--disk", "--run", "--version", "--help",
      "--keys", "--record", "--speak", "TR5_RECORD=", "TR5_SPEAK=",
      "TR5_DISPLAY=", "TR5_MEMORY_KB=", "TR5_ADAPTER=", "TR5_PRINTER=", "TR5_PRINTER_ENCODING=",
      "TR5_TERMINAL_CELLS=", "TR5_KEYS=", "TR5_SNAPSHOTS=", "TR5_SOUND_LOG=",
      "Disk folder: " + (data / "tr5-disk").string() + "\n", "FINE", "Ctrl+C",
      "close the window", "F11", "Alt+Enter", "F12", "stampante.txt", "man tr5"};
  for (const std::string& word : words)
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  // fits a terminal of 80 columns (but the disk folder's own name)
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Disk folder: ", 0) != 0) {
      EXPECT_LE(console::cp437::from_utf8(line).size(), 80u) << line;
    }
  }
  EXPECT_FALSE(fs::exists(data)) << "help fills no disk folder";
  const Tr5Run version = s.run({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tr5 " TR5_VERSION "\n");
  EXPECT_EQ(s.run({"--display", "tv"}, "").status, 2);
  EXPECT_EQ(s.run({"--disk", (s.path / "nowhere").string()}, "").status, 2);
}

TEST(Tr5Run, WholeCycleFromMenuThroughTheBatchFileBackToTheMenu) {
  Scratch s;
  const Tr5Run r = s.run({"--display", "headless", "--disk", s.disk().string()},
                         "snap menu1\n"
                         "key Enter\n"  // Il clinico: not on this disk
                         "snap loading\n"
                         "wait 3\n"  // past the loading pause, into the batch file's
                         "snap bad_command\n"
                         "wait 2\n"  // past that, into the next menu
                         "snap menu2\n" +
                             kFarewell);
  EXPECT_EQ(r.status, 0);
  expect_shown(r.snap("menu1"), {{1, 1, "╔"}, {7, 44, "SCANNER MANUALE PER IL TUO TR 5"}});
  expect_shown(r.snap("loading"),
               {{8, 35, "  CARICO  "}, {9, 35, "Il clinico"}, {13, 25, "Stampante 80 colonne (opz.)"}});
  // the batch file cannot run it, and says so long enough to be read
  expect_shown(r.snap("bad_command"), {{1, 1, "Ancora un attimo"}, {2, 1, "Comando o nome di file non valido"}});
  // back in the menu: the adverts go on with their second page
  const console::Snapshot menu2 = r.snap("menu2");
  expect_shown(menu2, {{7, 10, "Il clinico             "}, {8, 46, "CONTAFACILE - i conti di casa"}});
  EXPECT_EQ(menu2.attr_at(7, 10), 0x20);
  // FINE: the farewell text is the last thing on the screen
  const console::Snapshot last = r.snap("final");
  const std::string addio = console::cp437::to_utf8(s.file("addio.txt"));
  const std::string first_line = addio.substr(0, addio.find('\r'));
  bool shown = false;
  for (int row = 1; row <= 25; ++row) shown = shown || last.text_at(row, 1, 80).find("Grazie") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(s.file("program.bat"), "Type addio.txt\r\n");
  EXPECT_EQ(s.file("menu.ini"), " 0 \r\n 1 \r\n 0 \r\n");
}

// The loading text of the batch file is the screen the next program starts on.
TEST(Tr5Run, EchoOfTheBatchFileStaysWhileTheProgramLoads) {
  Scratch s;
  s.own_programs();
  fs::copy_file(TR5_FIRST_READ_PROGRAM, s.bin / "prevo");  // draws nothing before its first key
  const Tr5Run r = s.run_headless(into_program(4) + "snap loading\nkey Space\nsnap menu2\n" + kFarewell);
  EXPECT_EQ(r.status, 0);
  const console::Snapshot loading = r.snap("loading");
  EXPECT_EQ(loading.text_at(1, 1, 80), "Ancora un attimo" + std::string(64, ' '));
  EXPECT_EQ(loading.attr_at(1, 1), 0x1B);  // the page colours the launcher left in force
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(loading.text_at(row, 1, 80), std::string(80, ' ')) << "row " << row;
  const console::Snapshot menu2 = r.snap("menu2");
  EXPECT_EQ(menu2.text_at(8, 46, 29), "CONTAFACILE - i conti di casa");
}

// Every program of the disk, entered from the menu and left by its own way
// out; the menu comes back each time with the next advert page.
TEST(Tr5Run, TourOfEveryProgramAndBackToTheMenu) {
  for (const char* program : {"prevo", "elemquiz", "plotfrac", "letfermo"})
    if (!fs::exists(fs::path(TR5_BIN_DIR) / program)) GTEST_SKIP() << program << " is not built";
  Scratch s;
  s.copy_whole_disk();
  const std::string past_the_pause = "wait 3\n";
  const Tr5Run r = s.run({"--display", "headless", "--disk", s.disk().string()},
                         "snap menu1\n"
                         "key Down\nkey Enter\nsnap loading_elemquiz\n" + past_the_pause +
                             "snap elemquiz\nkeys f\nsnap menu2\n" +
                             repeat("key Down\n", 2) + "key Enter\n" + past_the_pause +
                             "snap letfermo\nkeys c\nkey Enter\nkeys n\nkey Enter\nsnap letfermo_speed\nkey Esc\n"
                             "snap menu3\n" +
                             repeat("key Down\n", 3) + "key Enter\n" + past_the_pause +
                             "snap plotfrac\nkey Enter\nsnap menu4\n" +
                             repeat("key Down\n", 4) + "key Enter\n" + past_the_pause +
                             "snap prevo\nkeys c\nkey Enter\nsnap prevo_title\nkeys 2\nkey Enter\nsnap menu5\n" +
                             kFarewell);
  EXPECT_EQ(r.status, 0);
  expect_shown(r.snap("loading_elemquiz"), {{8, 35, "  CARICO  "}, {9, 30, "Didattica: Elemquiz"}});

  EXPECT_EQ(r.snap("elemquiz").mode, "graphics");
  const console::Snapshot letfermo = r.snap("letfermo");
  EXPECT_TRUE(row_has(letfermo, 7, "LETFERMO: GIOCO DI ABILITA' DIGITALE"));
  EXPECT_TRUE(row_has(r.snap("letfermo_speed"), 24, "Livello di velocita' (0-9) :"));
  const console::Snapshot plotfrac = r.snap("plotfrac");
  EXPECT_TRUE(row_has(plotfrac, 2, "L'INSIEME DI MANDELBROT"));
  const console::Snapshot prevo = r.snap("prevo");
  EXPECT_TRUE(row_has(prevo, 7, "CON O SENZA COLORE ?"));
  EXPECT_TRUE(row_has(r.snap("prevo_title"), 12, "Tutti i calcoli per chi va"));

  // each return draws the menu afresh and turns the advert one page
  const char* const pages[] = {"SCANNER MANUALE PER IL TUO TR 5", "CONTAFACILE - i conti di casa"};
  int page = 0;
  for (const char* name : {"menu1", "menu2", "menu3", "menu4", "menu5"}) {
    ASSERT_TRUE(r.has_snap(name)) << name;
    const console::Snapshot menu = r.snap(name);
    EXPECT_EQ(menu.mode, "text80") << name;
    EXPECT_EQ(menu.text_at(1, 1, 1), "╔") << name;
    EXPECT_EQ(menu.attr_at(7, 10), 0x20) << name;
    EXPECT_TRUE(row_has(menu, page == 0 ? 7 : 8, pages[page])) << name;
    page = 1 - page;
  }

  const console::Snapshot last = r.snap("final");
  EXPECT_TRUE(row_has(last, 4, "Grazie per aver usato il dischetto di TR 5 !"));
  EXPECT_EQ(last.attr_at(25, 80), 0x12);
  EXPECT_EQ(s.file("program.bat"), "Type addio.txt\r\n");
  EXPECT_EQ(s.file("menu.ini"), " 0 \r\n 18 \r\n 0 \r\n");
}

// A link straight to a program: the cycle starts with the round the menu's
// hand-over to it starts, and its end brings the menu as usual; a name
// that is not a program of the disk is refused before anything runs.
TEST(Tr5Run, RunStartsTheCycleAtAProgramAndItsEndBringsTheMenu) {
  if (!fs::exists(fs::path(TR5_BIN_DIR) / "elemquiz")) GTEST_SKIP() << "elemquiz is not built";
  Scratch s;
  s.copy_whole_disk();
  std::vector<std::string> args = s.headless_args();
  args.insert(args.end(), {"--run", "elemquiz"});
  const Tr5Run r = s.run(args, "snap elemquiz\nkeys f\nsnap menu\n" + kFarewell);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.snap("elemquiz").mode, "graphics");
  const console::Snapshot menu = r.snap("menu");
  EXPECT_EQ(menu.text_at(1, 1, 1), "╔");
  EXPECT_TRUE(row_has(menu, 7, "SCANNER MANUALE PER IL TUO TR 5"));
  EXPECT_EQ(s.file("program.bat"), "Type addio.txt\r\n");

  for (const char* name : {"clinico", "tr5", "type addio.txt", "../elemquiz", ""}) {
    std::vector<std::string> refused = s.headless_args();
    refused.insert(refused.end(), {"--run", name});
    const Tr5Run bad = s.run(refused, kFarewell);
    EXPECT_EQ(bad.status, 2) << name;
    EXPECT_NE(bad.err.find("--run takes a program of the disk"), std::string::npos) << name << ": " << bad.err;
  }
}

TEST(Tr5Run, MachineSettingsReachTheMenu) {
  Scratch s;
  const Tr5Run r = s.run({"--display=headless", "--memory", "256", "--adapter", "mono", "--disk", s.disk().string()},
                         "snap menu\nkey Enter\nsnap memory\nkey Esc\n" + repeat("key Down\n", 3) +
                             "key Enter\nsnap graphics\n");
  EXPECT_EQ(r.status, 3);  // the script runs out on the warning
  const console::Snapshot menu = r.snap("menu");
  EXPECT_EQ(menu.attr_at(1, 1), 0x07);
  EXPECT_EQ(menu.attr_at(7, 10), 0x70);
  expect_shown(r.snap("memory"), {{11, 25, "chiede 512 Kbyte di RAM"}});
  expect_shown(r.snap("graphics"), {{11, 25, "chiede l'interfaccia grafi-"}, {12, 25, "ca:se il vostro computer non"}});
}

TEST(Tr5Run, PrinterOptionTakesTheLetterInTheEncodingAskedFor) {
  struct Case {
    std::vector<std::string> encoding;
    std::string name;  // as the letter holds it
  };
  const Case cases[] = {{{}, "Niccolò"}, {{"--printer-encoding", "utf8"}, "Niccolò"},
                        {{"--printer-encoding=cp437"}, "Niccol\x95"}};
  for (const Case& c : cases) {
    Scratch s;
    const std::string printer = (s.path / "lettera.txt").string();
    std::vector<std::string> args = {"--display", "headless", "--printer", printer, "--disk", s.disk().string()};
    args.insert(args.end(), c.encoding.begin(), c.encoding.end());
    const Tr5Run r = s.run(args, repeat("key Down\n", 5) + "key Enter\nkeys 1\nkeys n\nkeys Niccolò\nkey Enter\n" +
                                     repeat("keys X\nkey Enter\n", 3) + "key Space\n" + kFarewell);
    EXPECT_EQ(r.status, 0);
    const std::string letter = read_file(printer);
    EXPECT_EQ(std::count(letter.begin(), letter.end(), '\n'), 43);
    EXPECT_NE(letter.find(c.name + " X"), std::string::npos) << c.name;
  }
}

TEST(Tr5Run, DefaultDiskFolderIsFilledOnceAndKeepsTheUsersFiles) {
  Scratch s;
  const fs::path data = s.path / "data";
  fs::create_directories(data / "tr5-disk");
  write_file(data / "tr5-disk" / "LETFERMO.RES", "mine");
  const Tr5Run r = s.run({"--display", "headless"}, kFarewell, {{"XDG_DATA_HOME", data.string()}});
  EXPECT_EQ(r.status, 0);
  const fs::path user = data / "tr5-disk";
  EXPECT_EQ(read_file(user / "LETFERMO.RES"), "mine");
  EXPECT_EQ(read_file(user / "addio.txt"), read_file(fs::path(TR5_SOURCE_DISK) / "addio.txt"));
  EXPECT_EQ(read_file(user / "program.bat"), "Type addio.txt\r\n");
  EXPECT_FALSE(fs::exists(fs::path(TR5_SOURCE_DISK) / "program.bat"));
  EXPECT_FALSE(fs::exists(fs::path(TR5_SOURCE_DISK) / "menu.ini"));
  // the next run continues where this one stopped
  const Tr5Run again = s.run({"--display", "headless"}, "snap menu\n", {{"XDG_DATA_HOME", data.string()}});
  EXPECT_EQ(again.status, 3);
  EXPECT_EQ(again.snap("menu").text_at(8, 46, 29), "CONTAFACILE - i conti di casa");
}

TEST(Tr5Run, AScriptUsedUpInTheMenuEndsWithThree) {
  Scratch s;
  const Tr5Run r = s.run_headless("key Down\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.has_snap("final"));
}

// The headless run of a menu that blocks: tr5 is running it until told.
Started start_with_blocking_menu(Scratch& s, const std::string& order = "block") {
  s.own_programs_with_stand_in("menu", order);
  return s.start(s.headless_args(), "");
}

TEST(Tr5Run, TwoTr5OnOneDiskFolderNeverCross) {
  Scratch s;
  const Started first = start_with_blocking_menu(s);
  ASSERT_TRUE(wait_until([&] { return s.stand_in_pid("menu") > 0; }));
  // the second is refused, and says which process holds the folder
  const Tr5Run second = s.run_headless(kFarewell);
  EXPECT_EQ(second.status, 2);
  EXPECT_NE(second.err.find("in use by another tr5 (process " + std::to_string(first.pid)), std::string::npos)
      << second.err;
  EXPECT_FALSE(fs::exists(s.snapshots_dir() / "final.json"));
  // a tr5 that crashes leaves the folder free
  const pid_t menu = s.stand_in_pid("menu");
  ::kill(first.pid, SIGKILL);
  s.finish(first);
  ASSERT_TRUE(wait_until([&] { return process_gone(menu); }));
  write_file(s.disk() / "stand_in.menu", "end\n");
  EXPECT_EQ(s.run_headless("").status, 0);
}

TEST(Tr5Run, AProgramStartedByHandInAFolderATr5HoldsIsRefusedLikeASecondTr5) {
  Scratch s;
  s.copy_whole_disk();
  const std::string scores = s.file("LETFERMO.RES");
  const Started tr5 = start_with_blocking_menu(s);
  ASSERT_TRUE(wait_until([&] { return s.stand_in_pid("menu") > 0; }));
  const Tr5Run by_hand = s.run_by_hand("letfermo");
  EXPECT_EQ(by_hand.status, 2);
  EXPECT_NE(by_hand.err.find("letfermo: the disk folder " + s.disk().string() + " is in use by another tr5 (process " +
                             std::to_string(tr5.pid)),
            std::string::npos)
      << by_hand.err;
  EXPECT_EQ(s.file("LETFERMO.RES"), scores);
  EXPECT_FALSE(s.has_snapshots());
  // once that tr5 is gone, the folder is the hand-started program's
  ::kill(tr5.pid, SIGTERM);
  s.finish(tr5);
  EXPECT_EQ(s.run_by_hand("letfermo").status, 3);
}

TEST(Tr5Run, ATr5InAFolderWhereAProgramWasStartedByHandIsRefusedAndSaysWhich) {
  Scratch s;
  s.own_programs_with_stand_in("letfermo", "block");
  write_file(s.path / "none.keys", "");
  const Started by_hand = s.spawn((s.bin / "letfermo").string(), {},
                                  {{"TR5_DISPLAY", "headless"}, {"TR5_KEYS", (s.path / "none.keys").string()}}, s.disk());
  ASSERT_TRUE(wait_until([&] { return s.stand_in_pid("letfermo") > 0; }));
  const Tr5Run r = s.run_headless(kFarewell);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the disk folder " + s.disk().string() + " is in use by letfermo (process " +
                       std::to_string(by_hand.pid) + "), started there by hand"),
            std::string::npos)
      << r.err;
  ::kill(by_hand.pid, SIGTERM);
  s.finish(by_hand);
}

TEST(Tr5Run, AKilledTr5LeavesNothingBehind) {
  Scratch s;
  const Started tr5 = start_with_blocking_menu(s);
  ASSERT_TRUE(wait_until([&] { return s.stand_in_pid("menu") > 0; }));
  const pid_t menu = s.stand_in_pid("menu");
  ::kill(tr5.pid, SIGKILL);
  s.finish(tr5);
  // the program it ran ends with it, and the temporary folder stays empty
  EXPECT_TRUE(wait_until([&] { return process_gone(menu); }));
  EXPECT_TRUE(s.tmp_is_empty());
}

TEST(Tr5Run, AnInterruptEndsTheCycleWith128AndTheSignal) {
  const struct {
    int sig;
    const char* menu;
  } cases[] = {{SIGINT, "block"}, {SIGTERM, "block"}, {SIGHUP, "block"}, {SIGTERM, "deaf"}};
  for (const auto& c : cases) {
    Scratch s;
    const Started tr5 = start_with_blocking_menu(s, c.menu);
    ASSERT_TRUE(wait_until([&] { return s.stand_in_pid("menu") > 0; }));
    const pid_t menu = s.stand_in_pid("menu");
    ::kill(tr5.pid, c.sig);
    const Tr5Run r = s.finish(tr5);
    EXPECT_EQ(r.status, 128 + c.sig) << c.sig << " " << c.menu;
    // no program is left running, nothing is left in the temporary folder
    EXPECT_TRUE(process_gone(menu)) << c.menu;
    EXPECT_TRUE(s.tmp_is_empty());
  }
}

// A program that ends badly: what happened stays on the screen until a key.
TEST(Tr5Run, AMenuThatDiesSaysSoOnTheScreenUntilAKey) {
  const struct {
    int sig;
    const char* says;
  } cases[] = {{SIGSEGV, "signal 11 (Segmentation fault)"},
               {SIGKILL, "signal 9 (Killed)"},
               {SIGTERM, "signal 15 (Terminated)"},
               {SIGABRT, "signal 6 (Aborted)"}};
  for (const auto& c : cases) {
    Scratch s;
    s.own_programs_with_stand_in("menu", "signal " + std::to_string(c.sig));
    const Tr5Run r = s.run_headless("snap said\nkey Enter\n");
    EXPECT_EQ(r.status, 1);
    ASSERT_TRUE(r.has_snap("said")) << c.says;
    expect_shown(r.snap("said"), {{1, 1, pad("tr5: the menu was ended by " + std::string(c.says))},
                                  {2, 1, pad("Press a key to end.")}});
    EXPECT_NE(r.err.find(c.says), std::string::npos);
  }
}

TEST(Tr5Run, AProgramsFailureStaysOnTheScreenUntilAKey) {
  Scratch s;
  s.own_programs_with_stand_in("letfermo", "fail 64");
  const Tr5Run r = s.run_headless(into_program(2) + "snap failed\nkey Space\nsnap menu2\n" + kFarewell);
  EXPECT_EQ(r.status, 0);
  const console::Snapshot failed = r.snap("failed");
  EXPECT_TRUE(row_has(failed, 2, "Nome di file errato (errore 64"));
  const console::Snapshot menu2 = r.snap("menu2");
  EXPECT_EQ(menu2.text_at(1, 1, 1), "╔");
}

TEST(Tr5Run, AKeyScriptWithoutEndIsRefusedAtOnce) {
  Scratch s;
  const Tr5Run r = s.run(s.headless_args(), std::nullopt, {{"TR5_KEYS", "/dev/zero"}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tr5: the key script /dev/zero is neither a file nor a pipe\n");
  EXPECT_FALSE(s.has_snapshots());
}

TEST(Tr5Run, AMachineThatAProgramLeftDamagedIsRefusedBeforeItIsDrawn) {
  Scratch s;
  s.own_programs_with_stand_in("letfermo", "damage");
  const Tr5Run r = s.run_headless(into_program(2) + "snap after\nkey Space\n" + kFarewell);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("tr5: letfermo left the machine damaged (255 columns in video mode 0)\n"), std::string::npos)
      << r.err;
  EXPECT_FALSE(r.has_snap("after"));
}

TEST(Tr5Run, AKeyScriptChangedDuringTheRunDoesNotChangeIt) {
  Scratch s;
  s.own_programs_with_stand_in("prevo", "rewrite");  // rewrites the script file, then reads a key
  const Tr5Run r = s.run_headless(into_program(4) + "key Space\nsnap menu2\n" + kFarewell);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.snap("menu2").text_at(1, 1, 1), "╔");
  EXPECT_TRUE(row_has(r.snap("final"), 4, "Grazie per aver usato il dischetto di TR 5 !"));
}

TEST(Tr5Run, NothingToShowIsSaidAndNothingIsWritten) {
  Scratch s;
  const fs::path data = s.path / "data";
  // no graphical session, no terminal (the output is a file), no key script
  const Tr5Run r = s.run({}, std::nullopt,
                         {{"XDG_DATA_HOME", data.string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                          {"TR5_SNAPSHOTS", ""}});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("nothing to show"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--display"), std::string::npos);
  EXPECT_NE(r.err.find("TR5_KEYS"), std::string::npos);
  EXPECT_FALSE(fs::exists(data));
  EXPECT_TRUE(fs::is_empty(s.snapshots_dir()));
  EXPECT_FALSE(fs::exists(s.path / "final.json"));
}

TEST(Tr5Run, AnUnreadableDiskFolderSaysSo) {
  if (auto why = console::testing::no_scratch_for_unprivileged()) GTEST_SKIP() << *why;
  Scratch s(console::testing::Reach::unprivileged);
  // Run as a user whom the folder's mode binds (root reads every folder);
  // the scratch around it, and tr5 and the menu in it, stay open to that user.
  s.own_programs();
  for (const fs::path& p : {s.path, s.snapshots_dir(), s.tmp(), s.bin}) fs::permissions(p, fs::perms(0777));
  fs::permissions(s.disk(), fs::perms::none);
  const std::string report = console::testing::run_unprivileged([&] {
    const Tr5Run r = s.run_headless(kFarewell);
    return std::to_string(r.status) + " " + r.err;
  });
  EXPECT_EQ(report.rfind("2 ", 0), 0u) << report;
  EXPECT_NE(report.find("the disk folder " + s.disk().string() + " cannot be read: Permission denied"),
            std::string::npos)
      << report;
}

TEST(Tr5Run, AHomeThatCannotHoldTheDiskFolderSaysItCannotBeCreated) {
  Scratch s;
  // A home below a file: no one, root neither, can make folders there.
  write_file(s.path / "file", "");
  const fs::path home = s.path / "file" / "home";
  const Tr5Run r = s.run({"--display", "headless"}, kFarewell, {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tr5: the disk folder " + (home / ".local/share/tr5-disk").string() + " cannot be created: Not a directory\n");
}

TEST(Tr5Run, ADiskFolderGetsTheShippedFilesItLacksAndKeepsItsOwn) {
  Scratch s;
  write_file(s.disk() / "ADDIO.TXT", "Ciao, a presto\r\n");  // the user's own, in another case
  fs::remove(s.disk() / "addio.txt");
  write_file(s.disk() / "livello.01", "mine");
  const Tr5Run r = s.run_headless(kFarewell);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(s.file("ADDIO.TXT"), "Ciao, a presto\r\n");
  EXPECT_EQ(s.file("livello.01"), "mine");
  EXPECT_FALSE(fs::exists(s.disk() / "addio.txt"));
  std::vector<std::string> added;
  for (const auto& entry : fs::directory_iterator(TR5_SOURCE_DISK)) {
    const std::string name = entry.path().filename().string();
    if (name == "addio.txt" || name == "livello.01") {
      EXPECT_EQ(r.err.find(name), std::string::npos) << name;
      continue;
    }
    EXPECT_EQ(s.file(name), read_file(entry.path())) << name;
    added.push_back(name);
  }
  // named in a stable order, whatever the order of the folder
  std::sort(added.begin(), added.end());
  std::string names;
  for (const std::string& name : added) names += (names.empty() ? "" : ", ") + name;
  EXPECT_EQ(r.err, "tr5: added to the disk folder " + s.disk().string() + " the shipped files it lacked: " + names + "\n");
  // nothing half-copied is left aside
  for (const auto& entry : fs::directory_iterator(s.disk()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  // a second run has nothing to add
  EXPECT_EQ(s.run_headless(kFarewell).err, "");
}

// Every file of a folder, name and bytes.
std::map<std::string, std::string> files_of(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = read_file(entry.path());
  return files;
}

void expect_same_screen(const console::Snapshot& a, const console::Snapshot& b) {
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.attr, b.attr);
  EXPECT_EQ(a.cursor_row, b.cursor_row);
  EXPECT_EQ(a.cursor_col, b.cursor_col);
}

// A cycle through the subscription letter and a question of elemquiz, saved.
const std::string kRecordedCycle = into_program(5) + "keys 1\nwait 0.8\nkeys N\nwait 1.2\nkeys Mario Rossi\nkey Enter\n"
                                   "keys Rossi\nkey Enter\nkeys Via Roma 1\nkey Enter\nwait 2\nkeys 00100 Roma\nkey Enter\n"
                                   "wait 0.7\nkey Space\nwait 4\n" + into_program(1) +
                                   "keys i\nwait 0.5\nkeys a\nwait 0.4\nkeys f\nwait 1\nkeys s\nwait 1\nkeys f\nwait 3\n" + kFarewell;

TEST(Tr5Run, ARecordedCycleReplaysToTheSameFilesAndTheSameScreen) {
  if (!fs::exists(fs::path(TR5_BIN_DIR) / "elemquiz")) GTEST_SKIP() << "elemquiz is not built";
  Scratch first;
  first.copy_whole_disk();
  const fs::path recording = first.path / "session.txt";
  std::vector<std::string> args = first.headless_args();
  args.insert(args.end(), {"--record", recording.string()});
  const Tr5Run recorded = first.run(args, kRecordedCycle);
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const std::string script = read_file(recording);
  EXPECT_NE(script.find("\nwait 0.800\nkeys N\n"), std::string::npos) << script;

  Scratch second;
  second.copy_whole_disk();
  const Tr5Run replayed = second.run_headless(script);
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(files_of(second.disk()), files_of(first.disk()));
  EXPECT_NE(read_file(first.path / "printer.txt").find("Mario Rossi"), std::string::npos);
  EXPECT_EQ(read_file(second.path / "printer.txt"), read_file(first.path / "printer.txt"));
  expect_same_screen(replayed.snap("final"), recorded.snap("final"));
}

// What the reader says after the keys, on the pages a user meets.
TEST(Tr5Run, TheReaderSaysEachPageAndThenWhatChanged) {
  for (const char* program : {"prevo", "elemquiz", "letfermo"})
    if (!fs::exists(fs::path(TR5_BIN_DIR) / program)) GTEST_SKIP() << program << " is not built";
  Scratch s;
  s.copy_whole_disk();
  std::vector<std::string> args = s.headless_args();
  args.push_back("--speak");
  const Tr5Run r = s.run(args, "snap menu\nkey Down\nsnap menu_down\nkey Up\nkey Up\nkey Down\nsnap menu_same\n" +
                                   into_program(0) + "snap elemquiz\nkeys i\nsnap question\nkeys b\nsnap answered\n"
                                   "keys f\nwait 1\nkeys n\nwait 1\nkeys f\nwait 3\n" + into_program(2) +
                                   "keys c\nkey Enter\nkeys n\nkey Enter\nkeys 1\nkey Enter\nsnap game\nwait 2\n"
                                   "keys a\nsnap game_on\nkey Esc\nwait 3\n" + into_program(4) +
                                   "keys c\nkey Enter\nsnap prevo\nkeys 1\nsnap prevo_typed\n"
                                   "key Enter\nkey Enter\nkeys 1\nkey Enter\nsnap prevo_explained\n");
  const struct {
    const char* snap;
    std::vector<std::string> lines;  // the first lines said
    std::vector<std::string> absent;  // said nowhere
  } cases[] = {
      // a new page: whole, the highlighted entry first
      {"menu", {"Il clinico", "Numero 5", "Brascano Velcora TR 5"}, {}},
      // the highlight moved: the entry moved to, the entry left, nothing of the advert
      {"menu_down", {"Didattica: Elemquiz", "Il clinico", ""}, {"Numero 5", "SCANDISCO"}},
      // back where it was: said again, as it changed again
      {"menu_same", {"Didattica: Elemquiz", "Il clinico", ""}, {}},
      // elemquiz's question: the answer's field first, then the question whole
      {"question", {"Scegli A-B-C-D :", "Livello = 1 T E S T d i V E R I F I C A Punteggio = 0"},
       {}},
      {"answered", {"< C > = continua < F > = fine"}, {"Qual"}},
      // letfermo's game: the score line, then the letters
      {"game", {"PUNTEGGIO : 0 Livello di velocita' (0-9) : 1"}, {}},
      // prevo's title form: the field of the choice first, then the page
      {"prevo", {"scelta > _", "Tutti i calcoli per chi va", "in pensione quest'anno"}, {}},
      {"prevo_typed", {"scelta > 1", ""}, {"Tutti i calcoli"}},
      // two headings in the highlight's colours: no entry to say first, the page from its title
      {"prevo_explained",
       {"Il conto torna per tutti", "Tutte le pensioni dell'Inps (vecchiaia, anzianita', invalidita',"},
       {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(r.has_snap(c.snap)) << c.snap << r.err;
    const console::Snapshot snap = r.snap(c.snap);
    ASSERT_TRUE(snap.has_speech) << c.snap;
    const std::vector<std::string> said = console::testing::lines_of(snap.speech + "\n");
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(i < said.size() ? said[i] : "(nothing)", c.lines[i]) << c.snap << " line " << i << ":\n" << snap.speech;
    for (const std::string& absent : c.absent)
      EXPECT_EQ(snap.speech.find(absent), std::string::npos) << c.snap << ": " << absent << "\n" << snap.speech;
  }
  // Without the reader the snapshots are as they always were.
  const Tr5Run quiet = s.run_headless("snap menu\n");
  EXPECT_EQ(read_file(quiet.snapshots / "menu.json").find("speech"), std::string::npos);
}

}  // namespace
