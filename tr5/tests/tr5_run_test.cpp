// The real tr5 and menu, run as the user runs them, on the headless display.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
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
  fs::path snapshots;
  Screen snap(const std::string& name) const { return load_snapshot(snapshots / (name + ".json")); }
};

struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tr5-run-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    fs::create_directories(disk());
    fs::create_directories(path / "snaps");
    fs::copy_file(fs::path(TR5_SOURCE_DISK) / "addio.txt", disk() / "addio.txt");
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path disk() const { return path / "disk"; }
  // Every data file of the disk, for runs that go into the programs.
  void copy_whole_disk() const {
    for (const auto& entry : fs::directory_iterator(TR5_SOURCE_DISK))
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), disk() / entry.path().filename(), fs::copy_options::skip_existing);
  }
  std::string file(const std::string& name) const { return read(disk() / name); }

  // Runs bin/tr5 with the arguments, a key script and extra variables.
  Tr5Run run(std::vector<std::string> args, const std::string& script,
             std::map<std::string, std::string> vars = {}) const {
    write(path / "keys.txt", script);
    vars["TR5_KEYS"] = (path / "keys.txt").string();
    vars["TR5_SNAPSHOTS"] = (path / "snaps").string();
    if (!vars.count("TR5_PRINTER")) vars["TR5_PRINTER"] = (path / "printer.txt").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("TR5_", 0) != 0) env.push_back(entry);
    }
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    const std::string exe = (bin / "tr5").string();
    args.insert(args.begin(), exe);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out_file = (path / "stdout.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Tr5Run result;
    result.snapshots = path / "snaps";
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = read(out_file);
    return result;
  }
  fs::path path;
  fs::path bin = TR5_BIN_DIR;  // where tr5 is, and so the programs it starts
};

const std::string kFarewell = repeat("key Down\n", 6) + "key Enter\n";

TEST(Tr5Run, HelpSaysHowToRunIt) {
  Scratch s;
  const Tr5Run r = s.run({"--help"}, "");
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"--display", "--memory", "--adapter", "--printer", "--disk", "tr5-disk"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  EXPECT_EQ(s.run({"--display", "tv"}, "").status, 2);
  EXPECT_EQ(s.run({"--disk", (s.path / "nowhere").string()}, "").status, 2);
}

TEST(Tr5Run, WholeCycleFromMenuThroughTheBatchFileBackToTheMenu) {
  Scratch s;
  const Tr5Run r = s.run({"--display", "headless", "--disk", s.disk().string()},
                         "snap menu1\n"
                         "key Enter\n"  // Il clinico: not on this disk
                         "snap loading\n"
                         "wait 3\n"  // past the loading pause, into the next menu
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
  s.bin = s.path / "bin";
  fs::create_directories(s.bin);
  fs::copy_file(fs::path(TR5_BIN_DIR) / "tr5", s.bin / "tr5");
  fs::copy_file(fs::path(TR5_BIN_DIR) / "menu", s.bin / "menu");
  fs::copy_file(TR5_FIRST_READ_PROGRAM, s.bin / "prevo");  // draws nothing before its first key
  const Tr5Run r = s.run({"--display", "headless", "--disk", s.disk().string()},
                         repeat("key Down\n", 4) + "key Enter\nwait 3\nsnap loading\nkey Space\nsnap menu2\n" +
                             kFarewell);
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

TEST(Tr5Run, PrinterOptionTakesTheLetter) {
  Scratch s;
  const std::string printer = (s.path / "lettera.txt").string();
  const Tr5Run r = s.run({"--display", "headless", "--printer", printer, "--disk", s.disk().string()},
                         repeat("key Down\n", 5) + "key Enter\nkeys 1\nkeys n\n" +
                             repeat("keys X\nkey Enter\n", 4) + "key Space\n" + kFarewell);
  EXPECT_EQ(r.status, 0);
  const std::string letter = read(printer);
  EXPECT_EQ(std::count(letter.begin(), letter.end(), '\n'), 43);
  EXPECT_NE(letter.find("X X"), std::string::npos);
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
  const Tr5Run r = s.run({"--display", "headless", "--disk", s.disk().string()}, "key Down\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.snap("final").found);
}

}  // namespace
