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

#ifdef TR5_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

#include "console/cp437.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A row of the screen: the text and blanks to its end.
std::string pad(std::string text) {
  text.resize(80, ' ');
  return text;
}

std::string repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// The rows of a snapshot's screen.
struct Screen {
  std::string mode;
  std::vector<std::string> text;
  std::vector<std::string> attr;
  bool found = false;
  bool row_has(int row, const std::string& part) const {
    return text.at(static_cast<std::size_t>(row - 1)).find(part) != std::string::npos;
  }
  // n characters of a row from a column (both from 1).
  std::string at(int row, int col, int n) const {
    const std::string& r = text.at(static_cast<std::size_t>(row - 1));
    std::size_t i = 0;
    for (int c = 1; c < col && i < r.size(); ++c) i += utf8_width(r[i]);
    std::size_t j = i;
    for (int k = 0; k < n && j < r.size(); ++k) j += utf8_width(r[j]);
    return r.substr(i, j - i);
  }
  int attr_at(int row, int col) const {
    return std::stoi(attr.at(static_cast<std::size_t>(row - 1)).substr(static_cast<std::size_t>(col - 1) * 2, 2), nullptr, 16);
  }
  static std::size_t utf8_width(char lead) {
    const auto u = static_cast<unsigned char>(lead);
    return u < 0x80 ? 1 : u < 0xE0 ? 2 : u < 0xF0 ? 3 : 4;
  }
};

#ifdef TR5_HAVE_JSON
Screen load_snapshot(const fs::path& file) {
  Screen s;
  if (!fs::exists(file)) return s;
  const auto json = nlohmann::json::parse(read(file));
  s.mode = json.at("mode").get<std::string>();
  s.text = json.at("text").get<std::vector<std::string>>();
  s.attr = json.at("attr").get<std::vector<std::string>>();
  s.found = s.text.size() == 25;
  return s;
}
#else
// The few strings of a snapshot, without a JSON library: text and attr are
// arrays of plain strings whose only escapes are \" \\ and \u00XX.
std::vector<std::string> json_strings(const std::string& json, const std::string& key) {
  std::vector<std::string> out;
  std::size_t i = json.find("\"" + key + "\"");
  if (i == std::string::npos) return out;
  i = json.find('[', i);
  const std::size_t end = json.find(']', i);
  while ((i = json.find('"', i)) < end) {
    std::string s;
    for (++i; json[i] != '"'; ++i) {
      if (json[i] == '\\') {
        ++i;
        if (json[i] == 'u') {
          s += static_cast<char>(std::stoi(json.substr(i + 1, 4), nullptr, 16));
          i += 4;
        } else {
          s += json[i];
        }
      } else {
        s += json[i];
      }
    }
    ++i;
    out.push_back(s);
  }
  return out;
}
Screen load_snapshot(const fs::path& file) {
  Screen s;
  if (!fs::exists(file)) return s;
  const std::string json = read(file);
  const std::size_t mode = json.find('"', json.find(':', json.find("\"mode\"")));
  s.mode = json.substr(mode + 1, json.find('"', mode + 1) - mode - 1);
  s.text = json_strings(json, "text");
  s.attr = json_strings(json, "attr");
  s.found = s.text.size() == 25;
  return s;
}
#endif

struct Tr5Run {
  int status = -1;
  std::string out;
  std::string err;
  fs::path snapshots;
  Screen snap(const std::string& name) const { return load_snapshot(snapshots / (name + ".json")); }
};

// A tr5 started and not yet waited for.
struct Started {
  pid_t pid = -1;
  fs::path out, err;
};

// Waits, a bounded time, for a state that another process brings about.
bool eventually(const std::function<bool()>& state, double seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!state()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A process that has ended (gone, or a zombie nobody reaped yet).
bool gone(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  std::string stat = read("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tr5-run-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    fs::create_directories(disk());
    fs::create_directories(path / "snaps");
    fs::create_directories(tmp());
    fs::copy_file(fs::path(TR5_SOURCE_DISK) / "addio.txt", disk() / "addio.txt");
  }
  ~Scratch() {
    std::error_code ec;
    fs::permissions(disk(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path);
  }
  fs::path disk() const { return path / "disk"; }
  // The temporary folder of every run here.
  fs::path tmp() const { return path / "tmp"; }
  fs::path snapshots_dir() const { return path / "snaps"; }
  bool tmp_is_empty() const { return fs::is_empty(tmp()); }
  // Every data file of the disk, for runs that go into the programs.
  void copy_whole_disk() const {
    for (const auto& entry : fs::directory_iterator(TR5_SOURCE_DISK))
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), disk() / entry.path().filename(), fs::copy_options::skip_existing);
  }
  std::string file(const std::string& name) const { return read(disk() / name); }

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
    write(disk() / ("stand_in." + name), order + "\n");
  }
  // The process of a stand-in program once it runs attached, or -1.
  pid_t stand_in_pid(const std::string& name) const {
    const std::string text = read(disk() / ("stand_in." + name + ".pid"));
    return text.empty() || text.back() != '\n' ? -1 : static_cast<pid_t>(std::stol(text));
  }

  // Starts bin/tr5 with the arguments, a key script (none: no TR5_KEYS)
  // and extra variables.
  Started start(std::vector<std::string> args, const std::optional<std::string>& script,
                std::map<std::string, std::string> vars = {}) {
    const int n = ++runs;
    if (script) {
      write(path / "keys.txt", *script);
      vars["TR5_KEYS"] = (path / "keys.txt").string();
    }
    if (!vars.count("TR5_SNAPSHOTS")) vars["TR5_SNAPSHOTS"] = (path / "snaps").string();
    if (!vars.count("TR5_PRINTER")) vars["TR5_PRINTER"] = (path / "printer.txt").string();
    vars["TMPDIR"] = tmp().string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("TR5_", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0) env.push_back(entry);
    }
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    const std::string exe = (bin / "tr5").string();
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
    result.out = read(started.out);
    result.err = read(started.err);
    return result;
  }
  Tr5Run run(std::vector<std::string> args, const std::optional<std::string>& script,
             std::map<std::string, std::string> vars = {}) {
    return finish(start(std::move(args), script, std::move(vars)));
  }
  // The whole cycle on the headless display, in this scratch's disk folder.
  Tr5Run run_headless(const std::string& script) { return run(headless_args(), script); }
  std::vector<std::string> headless_args() const { return {"--display", "headless", "--disk", disk().string()}; }
  fs::path path;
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
      "--display", "--memory", "--adapter", "--printer", "--printer-encoding", "--disk", "--version", "--help",
      "TR5_DISPLAY=", "TR5_MEMORY_KB=", "TR5_ADAPTER=", "TR5_PRINTER=", "TR5_PRINTER_ENCODING=", "TR5_KEYS=",
      "TR5_SNAPSHOTS=", "TR5_SOUND_LOG=", "Disk folder: " + (data / "tr5-disk").string() + "\n", "FINE", "Ctrl+C",
      "close the window", "F11", "Alt+Enter", "F12", "stampante.txt", "man tr5"};
  for (const std::string& word : words)
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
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
  const Screen menu1 = r.snap("menu1");
  ASSERT_TRUE(menu1.found);
  EXPECT_EQ(menu1.at(1, 1, 1), "╔");
  EXPECT_EQ(menu1.at(7, 44, 31), "SCANNER MANUALE PER IL TUO TR 5");
  const Screen loading = r.snap("loading");
  ASSERT_TRUE(loading.found);
  EXPECT_EQ(loading.at(8, 35, 10), "  CARICO  ");
  EXPECT_EQ(loading.at(9, 35, 10), "Il clinico");
  EXPECT_EQ(loading.at(13, 25, 27), "Stampante 80 colonne (opz.)");
  // the batch file cannot run it, and says so long enough to be read
  const Screen bad_command = r.snap("bad_command");
  ASSERT_TRUE(bad_command.found);
  EXPECT_EQ(bad_command.at(1, 1, 16), "Ancora un attimo");
  EXPECT_EQ(bad_command.at(2, 1, 33), "Comando o nome di file non valido");
  // back in the menu: the adverts go on with their second page
  const Screen menu2 = r.snap("menu2");
  ASSERT_TRUE(menu2.found);
  EXPECT_EQ(menu2.at(7, 10, 23), "Il clinico             ");
  EXPECT_EQ(menu2.attr_at(7, 10), 0x20);
  EXPECT_EQ(menu2.at(8, 46, 29), "CONTAFACILE - i conti di casa");
  // FINE: the farewell text is the last thing on the screen
  const Screen last = r.snap("final");
  ASSERT_TRUE(last.found);
  const std::string addio = console::cp437::to_utf8(s.file("addio.txt"));
  const std::string first_line = addio.substr(0, addio.find('\r'));
  bool shown = false;
  for (int row = 1; row <= 25; ++row) shown = shown || last.at(row, 1, 80).find("Grazie") != std::string::npos;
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
  const Screen loading = r.snap("loading");
  ASSERT_TRUE(loading.found);
  EXPECT_EQ(loading.at(1, 1, 80), "Ancora un attimo" + std::string(64, ' '));
  EXPECT_EQ(loading.attr_at(1, 1), 0x1B);  // the page colours the launcher left in force
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(loading.at(row, 1, 80), std::string(80, ' ')) << "row " << row;
  const Screen menu2 = r.snap("menu2");
  ASSERT_TRUE(menu2.found);
  EXPECT_EQ(menu2.at(8, 46, 29), "CONTAFACILE - i conti di casa");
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
  const Screen loading = r.snap("loading_elemquiz");
  ASSERT_TRUE(loading.found);
  EXPECT_EQ(loading.at(8, 35, 10), "  CARICO  ");
  EXPECT_EQ(loading.at(9, 30, 19), "Didattica: Elemquiz");

  EXPECT_EQ(r.snap("elemquiz").mode, "graphics");
  const Screen letfermo = r.snap("letfermo");
  ASSERT_TRUE(letfermo.found);
  EXPECT_TRUE(letfermo.row_has(7, "LETFERMO: GIOCO DI ABILITA' DIGITALE"));
  EXPECT_TRUE(r.snap("letfermo_speed").row_has(24, "Livello di velocita' (0-9) :"));
  const Screen plotfrac = r.snap("plotfrac");
  ASSERT_TRUE(plotfrac.found);
  EXPECT_TRUE(plotfrac.row_has(2, "L'INSIEME DI MANDELBROT"));
  const Screen prevo = r.snap("prevo");
  ASSERT_TRUE(prevo.found);
  EXPECT_TRUE(prevo.row_has(7, "CON O SENZA COLORE ?"));
  EXPECT_TRUE(r.snap("prevo_title").row_has(12, "Tutti i calcoli per chi va"));

  // each return draws the menu afresh and turns the advert one page
  const char* const pages[] = {"SCANNER MANUALE PER IL TUO TR 5", "CONTAFACILE - i conti di casa"};
  int page = 0;
  for (const char* name : {"menu1", "menu2", "menu3", "menu4", "menu5"}) {
    const Screen menu = r.snap(name);
    ASSERT_TRUE(menu.found) << name;
    EXPECT_EQ(menu.mode, "text80") << name;
    EXPECT_EQ(menu.at(1, 1, 1), "╔") << name;
    EXPECT_EQ(menu.attr_at(7, 10), 0x20) << name;
    EXPECT_TRUE(menu.row_has(page == 0 ? 7 : 8, pages[page])) << name;
    page = 1 - page;
  }

  const Screen last = r.snap("final");
  ASSERT_TRUE(last.found);
  EXPECT_TRUE(last.row_has(4, "Grazie per aver usato il dischetto di TR 5 !"));
  EXPECT_EQ(last.attr_at(25, 80), 0x12);
  EXPECT_EQ(s.file("program.bat"), "Type addio.txt\r\n");
  EXPECT_EQ(s.file("menu.ini"), " 0 \r\n 18 \r\n 0 \r\n");
}

TEST(Tr5Run, MachineSettingsReachTheMenu) {
  Scratch s;
  const Tr5Run r = s.run({"--display=headless", "--memory", "256", "--adapter", "mono", "--disk", s.disk().string()},
                         "snap menu\nkey Enter\nsnap memory\nkey Esc\n" + repeat("key Down\n", 3) +
                             "key Enter\nsnap graphics\n");
  EXPECT_EQ(r.status, 3);  // the script runs out on the warning
  const Screen menu = r.snap("menu");
  ASSERT_TRUE(menu.found);
  EXPECT_EQ(menu.attr_at(1, 1), 0x07);
  EXPECT_EQ(menu.attr_at(7, 10), 0x70);
  const Screen memory = r.snap("memory");
  ASSERT_TRUE(memory.found);
  EXPECT_EQ(memory.at(11, 25, 23), "chiede 512 Kbyte di RAM");
  const Screen graphics = r.snap("graphics");
  ASSERT_TRUE(graphics.found);
  EXPECT_EQ(graphics.at(11, 25, 27), "chiede l'interfaccia grafi-");
  EXPECT_EQ(graphics.at(12, 25, 28), "ca:se il vostro computer non");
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
    const std::string letter = read(printer);
    EXPECT_EQ(std::count(letter.begin(), letter.end(), '\n'), 43);
    EXPECT_NE(letter.find(c.name + " X"), std::string::npos) << c.name;
  }
}

TEST(Tr5Run, DefaultDiskFolderIsFilledOnceAndKeepsTheUsersFiles) {
  Scratch s;
  const fs::path data = s.path / "data";
  fs::create_directories(data / "tr5-disk");
  write(data / "tr5-disk" / "LETFERMO.RES", "mine");
  const Tr5Run r = s.run({"--display", "headless"}, kFarewell, {{"XDG_DATA_HOME", data.string()}});
  EXPECT_EQ(r.status, 0);
  const fs::path user = data / "tr5-disk";
  EXPECT_EQ(read(user / "LETFERMO.RES"), "mine");
  EXPECT_EQ(read(user / "addio.txt"), read(fs::path(TR5_SOURCE_DISK) / "addio.txt"));
  EXPECT_EQ(read(user / "program.bat"), "Type addio.txt\r\n");
  EXPECT_FALSE(fs::exists(fs::path(TR5_SOURCE_DISK) / "program.bat"));
  EXPECT_FALSE(fs::exists(fs::path(TR5_SOURCE_DISK) / "menu.ini"));
  // the next run continues where this one stopped
  const Tr5Run again = s.run({"--display", "headless"}, "snap menu\n", {{"XDG_DATA_HOME", data.string()}});
  EXPECT_EQ(again.status, 3);
  EXPECT_EQ(again.snap("menu").at(8, 46, 29), "CONTAFACILE - i conti di casa");
}

TEST(Tr5Run, AScriptUsedUpInTheMenuEndsWithThree) {
  Scratch s;
  const Tr5Run r = s.run_headless("key Down\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.snap("final").found);
}

// The headless run of a menu that blocks: tr5 is running it until told.
Started start_with_blocking_menu(Scratch& s, const std::string& order = "block") {
  s.own_programs();
  s.stand_in("menu", order);
  return s.start(s.headless_args(), "");
}

TEST(Tr5Run, TwoTr5OnOneDiskFolderNeverCross) {
  Scratch s;
  const Started first = start_with_blocking_menu(s);
  ASSERT_TRUE(eventually([&] { return s.stand_in_pid("menu") > 0; }));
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
  ASSERT_TRUE(eventually([&] { return gone(menu); }));
  write(s.disk() / "stand_in.menu", "end\n");
  EXPECT_EQ(s.run_headless("").status, 0);
}

TEST(Tr5Run, AKilledTr5LeavesNothingBehind) {
  Scratch s;
  const Started tr5 = start_with_blocking_menu(s);
  ASSERT_TRUE(eventually([&] { return s.stand_in_pid("menu") > 0; }));
  const pid_t menu = s.stand_in_pid("menu");
  ::kill(tr5.pid, SIGKILL);
  s.finish(tr5);
  // the program it ran ends with it, and the temporary folder stays empty
  EXPECT_TRUE(eventually([&] { return gone(menu); }));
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
    ASSERT_TRUE(eventually([&] { return s.stand_in_pid("menu") > 0; }));
    const pid_t menu = s.stand_in_pid("menu");
    ::kill(tr5.pid, c.sig);
    const Tr5Run r = s.finish(tr5);
    EXPECT_EQ(r.status, 128 + c.sig) << c.sig << " " << c.menu;
    // no program is left running, nothing is left in the temporary folder
    EXPECT_TRUE(gone(menu)) << c.menu;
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
    s.own_programs();
    s.stand_in("menu", "signal " + std::to_string(c.sig));
    const Tr5Run r = s.run_headless("snap said\nkey Enter\n");
    EXPECT_EQ(r.status, 1);
    const Screen said = r.snap("said");
    ASSERT_TRUE(said.found) << c.says;
    EXPECT_EQ(said.at(1, 1, 80), pad("tr5: the menu was ended by " + std::string(c.says)));
    EXPECT_EQ(said.at(2, 1, 80), pad("Press a key to end."));
    EXPECT_NE(r.err.find(c.says), std::string::npos);
  }
}

TEST(Tr5Run, AProgramsFailureStaysOnTheScreenUntilAKey) {
  Scratch s;
  s.own_programs();
  s.stand_in("letfermo", "fail 64");
  const Tr5Run r = s.run_headless(into_program(2) + "snap failed\nkey Space\nsnap menu2\n" + kFarewell);
  EXPECT_EQ(r.status, 0);
  const Screen failed = r.snap("failed");
  ASSERT_TRUE(failed.found);
  EXPECT_TRUE(failed.row_has(2, "Nome di file errato (errore 64"));
  const Screen menu2 = r.snap("menu2");
  ASSERT_TRUE(menu2.found);
  EXPECT_EQ(menu2.at(1, 1, 1), "╔");
}

TEST(Tr5Run, AKeyScriptChangedDuringTheRunDoesNotChangeIt) {
  Scratch s;
  s.own_programs();
  s.stand_in("prevo", "rewrite");  // rewrites the script file, then reads a key
  const Tr5Run r = s.run_headless(into_program(4) + "key Space\nsnap menu2\n" + kFarewell);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.snap("menu2").at(1, 1, 1), "╔");
  EXPECT_TRUE(r.snap("final").row_has(4, "Grazie per aver usato il dischetto di TR 5 !"));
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
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  Scratch s;
  fs::permissions(s.disk(), fs::perms::none);
  const Tr5Run r = s.run_headless(kFarewell);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the disk folder " + s.disk().string() + " cannot be read: Permission denied"),
            std::string::npos)
      << r.err;
}

TEST(Tr5Run, ADiskFolderGetsTheShippedFilesItLacksAndKeepsItsOwn) {
  Scratch s;
  write(s.disk() / "ADDIO.TXT", "Ciao, a presto\r\n");  // the user's own, in another case
  fs::remove(s.disk() / "addio.txt");
  write(s.disk() / "livello.01", "mine");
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
    EXPECT_EQ(s.file(name), read(entry.path())) << name;
    EXPECT_NE(r.err.find(name), std::string::npos) << name;
  }
  // nothing half-copied is left aside
  for (const auto& entry : fs::directory_iterator(s.disk()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  // a second run has nothing to add
  EXPECT_EQ(s.run_headless(kFarewell).err, "");
}

}  // namespace
