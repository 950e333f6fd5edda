/*
 * Turns the command line into Options, carries these into the environment, builds the help and
 * version texts, and finds and fills the disk folder. parse_command_line stores machine options
 * under the names of their variables, and export_machine_settings writes them over what the
 * environment held, so it has to run before the settings are read from there. fill_disk_folder
 * compares the shipped files with those in the user's folder and has add_file bring in each
 * missing one.
 */
#include "setup.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>

#include "batch.h"
#include "console/setting_table.h"

namespace tr5 {
namespace {

// Works on the text of the path, without following links: "a/../b" in /x becomes /x/b. When the
// current folder cannot be told, the path comes back as it was given.
std::string absolute(const std::string& path) {
  std::error_code ec;
  const auto full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

void export_value(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

// The programs run in the disk folder, where a relative path would lead somewhere else than it did
// for tr5. An unset or empty variable is left alone.
void export_path(const char* name) {
  const char* value = std::getenv(name);
  if (value && *value) export_value(name, absolute(value));
}

constexpr const char* kAlreadyThere = "already there";

// Puts a copy of `from` at `to`, whole or not at all and never over a file
// that is there: written aside, then linked into place. The reason it could
// not be, or empty.
std::string add_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  // In the same folder as `to`, because a hard link or a rename cannot cross file systems. The
  // process number keeps two running tr5 apart: menu.ini in process 412 is written as
  // ".menu.ini.tmp412-0".
  const fs::path aside = to.parent_path() / ("." + to.filename().string() + ".tmp" + std::to_string(::getpid()) + "-0");
  std::error_code ec;
  fs::copy_file(from, aside, fs::copy_options::overwrite_existing, ec);
  // the copy is the user's own: writable whatever the shipped file's mode
  if (!ec) fs::permissions(aside, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  // The content goes to the disk before the file gets its real name, so that a crash does not
  // leave that name on a half-written file. errno is taken before close can change it.
  if (!ec) {
    const int fd = ::open(aside.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) ec = std::error_code(errno, std::generic_category());
    if (fd >= 0) ::close(fd);
  }
  std::string problem = ec ? ec.message() : std::string();
  // link fails with EEXIST where the name is taken, in one step; a test for the file beforehand
  // would leave a gap in which another process could create it.
  if (!ec && ::link(aside.c_str(), to.c_str()) != 0) {
    // A folder without hard links takes a rename that keeps what is there.
    const int err = errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP
                        ? (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno)
                        : errno;
    problem = err == EEXIST ? kAlreadyThere : err ? std::strerror(err) : "";
  }
  // After a link this takes away the second name only, and after a rename there is nothing left to
  // remove. `problem` is already set, so reusing `ec` here does not lose the reason.
  fs::remove(aside, ec);
  return problem;
}

}  // namespace

// Returns the error, or empty when all is well; on an error `options` may be partly filled. A
// repeated option overwrites the earlier one, and --help does not stop the reading, so a bad
// argument after it is still reported.
std::string parse_command_line(const std::vector<std::string>& args, Options& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    // Only the first '=' divides: "--disk=a=b" gives the folder "a=b". Without one, `equals` is
    // npos and the name is the whole argument.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const console::MachineSetting* setting = console::setting_of_option(name);
    if (!setting && name != "--disk" && name != "--run") return "unknown argument '" + arg + "'";
    // A bare flag means "1" and leaves the next argument alone; "--flag=value" goes on to the
    // check below.
    if (setting && setting->kind == console::SettingKind::flag && equals == std::string::npos) {
      options.machine[setting->variable] = "1";
      continue;
    }
    if (equals == std::string::npos && i + 1 >= args.size()) return name + " needs a value";
    const std::string value = equals == std::string::npos ? args[++i] : arg.substr(equals + 1);
    if (name == "--run") {
      // The batch parser also accepts blanks around the name and a leading '@', so the comparison
      // with the value itself turns "@menu" away, while "MENU" passes as "menu".
      const BatchCommand program = parse_batch_line(value);
      if (program.kind != CommandKind::program || program.text != lower(value))
        return "--run takes a program of the disk: " + disk_program_names() + ", not '" + value + "'";
      options.run = program.text;
      continue;
    }
    if (!setting) {
      if (value.empty()) return "--disk needs a folder";
      options.disk = value;
      continue;
    }
    try {
      options.machine[setting->variable] = console::checked_setting(*setting, name, value);
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
  }
  return {};
}

namespace {

// One option or variable of --help: its name, then its lines from column
// `column` (below the name where the name reaches that far).
std::string help_entry(const std::string& name, const std::string& help, std::size_t column) {
  std::string text = "  " + name;
  // With column 18, "--version" makes 11 characters and gets 7 blanks. A name of 15 characters
  // makes 17, too close to the column, so its help starts on the next line; the test also keeps
  // the subtraction from going below zero.
  text += text.size() + 1 < column ? std::string(column - text.size(), ' ') : "\n" + std::string(column, ' ');
  for (const char c : help) text += c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, c);
  return text + "\n";
}

std::string option_lines() {
  std::string text;
  // A setting with an empty option name can be set by its variable only, and is described in
  // variable_lines instead.
  for (const console::MachineSetting& s : console::machine_settings())
    if (*s.option) text += help_entry(std::string(s.option) + (*s.value ? std::string(" ") + s.value : ""), s.help, 18);
  text += help_entry("--disk DIR", "the folder the programs run in (default: the disk folder\nbelow)", 18);
  text += help_entry("--run PROGRAM", "start at PROGRAM (elemquiz, ...) as if chosen in the menu;\nits end brings the menu", 18);
  text += help_entry("--version", "print the version and end", 18);
  text += help_entry("-h, --help", "print this help and end", 18);
  return text;
}

std::string variable_lines() {
  std::string text;
  for (const console::MachineSetting& s : console::machine_settings())
    text += help_entry(std::string(s.variable) + "=" + s.example, *s.option ? "as " + std::string(s.option) : s.help,
                       30);
  return text;
}

}  // namespace

// main passes the default folder here, so --disk does not change the one shown.
std::string help_text(const std::filesystem::path& disk_folder) {
  return "Usage: tr5 [OPTION]...\n"
         "Runs the TR 5 program disk of November-December 1989: the menu, then the\n"
         "program chosen there, then the menu again, until FINE. Only the disk's own\n"
         "programs are ever started.\n"
         "\n"
         "Options:\n" +
         option_lines() +
         "\n"
         "Machine settings, read from the environment (the options win over them):\n" +
         variable_lines() +
         "Relative paths are taken from the folder tr5 is started in.\n"
         "\n"
         "Disk folder: " + disk_folder.string() + "\n"
         "  ($XDG_DATA_HOME/tr5-disk, else ~/.local/share/tr5-disk), filled from the\n"
         "  shipped disk on first use; files you have there are never overwritten.\n"
         "  menu.ini, program.bat        menu: its settings, the program chosen\n"
         "  livello.01-05, indice.liv    elemquiz: the questions, the bookmark\n"
         "  GRAFICO, NAME and NAME.DAT   plotfrac: the overview, each saved figure\n"
         "  LETFERMO.RES                 letfermo: the high scores\n"
         "  stampante.txt                the printer's paper (the subscription letter)\n"
         "  tr5-001.png, ...             the screens saved with F12 in the window\n"
         "\n"
         "Keys of the window: F11 or Alt+Enter full screen and back, F12 save the screen.\n"
         "To quit: FINE in the menu, then any key; or close the window; or Ctrl+C.\n"
         "\n"
         "Headless runs play a key script and write snapshots of the screen; the\n"
         "key-script language, the snapshots and the exit statuses are in the manual:\n"
         "man tr5.\n";
}

std::string version_text() { return "tr5 " TR5_VERSION "\n"; }

// The options go in first, so that the paths made absolute below include those given on the
// command line as well as those inherited.
void export_machine_settings(const Options& options) {
  for (const auto& [variable, value] : options.machine) export_value(variable.c_str(), value);
  const char* printer = std::getenv("TR5_PRINTER");
  // "off" is a word, not a file: as a path it would become something like /x/off.
  if (printer && *printer && std::string(printer) != "off") export_path("TR5_PRINTER");
  export_path("TR5_KEYS");
  export_path("TR5_SNAPSHOTS");
  export_path("TR5_SOUND_LOG");
  export_path("TR5_RECORD");
}

std::filesystem::path user_disk_folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is passed over, and HOME is tried next; without HOME the current
  // folder is the base.
  if (data && *data == '/') return std::filesystem::path(data) / "tr5-disk";
  const char* home = std::getenv("HOME");
  const std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
  return base / ".local" / "share" / "tr5-disk";
}

// Throws when the target folder cannot be created or listed, which run_tr5 reports. A single file
// that cannot be copied is only reported here, and the others still follow.
std::vector<std::string> fill_disk_folder(const std::filesystem::path& shipped, const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  std::vector<std::string> copied;
  fs::create_directories(target);
  std::set<std::string> present;
  // Names are compared in lower case, so a user's MENU.INI keeps the shipped menu.ini out. A
  // folder of that name counts too.
  for (const auto& entry : fs::directory_iterator(target)) present.insert(lower(entry.path().filename().string()));
  std::error_code ec;
  if (!fs::is_directory(shipped, ec)) return copied;
  for (const auto& entry : fs::directory_iterator(shipped)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (present.count(lower(name))) continue;
    const std::string problem = add_file(entry.path(), target / name);
    // The name turned up after the listing above was taken: whoever made it keeps it, and it is
    // not counted as added.
    if (problem == kAlreadyThere) continue;
    if (!problem.empty()) {
      std::fprintf(stderr, "tr5: cannot add %s to %s: %s\n", name.c_str(), target.c_str(), problem.c_str());
      continue;
    }
    copied.push_back(name);
  }
  // In the order a listing shows them, not the folder's own.
  std::sort(copied.begin(), copied.end());
  return copied;
}

}  // namespace tr5
