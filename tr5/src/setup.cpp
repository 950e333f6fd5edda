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
#include <system_error>

#include "batch.h"

namespace tr5 {
namespace {

std::string absolute(const std::string& path) {
  std::error_code ec;
  const auto full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

void export_value(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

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
  const fs::path aside = to.parent_path() / ("." + to.filename().string() + ".tmp" + std::to_string(::getpid()) + "-0");
  std::error_code ec;
  fs::copy_file(from, aside, fs::copy_options::overwrite_existing, ec);
  // the copy is the user's own: writable whatever the shipped file's mode
  if (!ec) fs::permissions(aside, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  if (!ec) {
    const int fd = ::open(aside.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) ec = std::error_code(errno, std::generic_category());
    if (fd >= 0) ::close(fd);
  }
  std::string problem = ec ? ec.message() : std::string();
  if (!ec && ::link(aside.c_str(), to.c_str()) != 0) {
    // A folder without hard links takes a rename that keeps what is there.
    const int err = errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP
                        ? (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno)
                        : errno;
    problem = err == EEXIST ? kAlreadyThere : err ? std::strerror(err) : "";
  }
  fs::remove(aside, ec);
  return problem;
}

}  // namespace

std::string parse_command_line(const std::vector<std::string>& args, Options& options) {
  struct Named {
    const char* name;
    std::optional<std::string>* slot;
  };
  const Named named[] = {{"--display", &options.display}, {"--memory", &options.memory},
                         {"--adapter", &options.adapter}, {"--printer", &options.printer},
                         {"--printer-encoding", &options.printer_encoding}, {"--disk", &options.disk}};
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
    bool known = false;
    for (const Named& n : named) {
      const std::string name = n.name;
      if (arg == name) {
        if (i + 1 >= args.size()) return name + " needs a value";
        *n.slot = args[++i];
        known = true;
      } else if (arg.rfind(name + "=", 0) == 0) {
        *n.slot = arg.substr(name.size() + 1);
        known = true;
      }
      if (known) break;
    }
    if (!known) return "unknown argument '" + arg + "'";
  }
  if (options.display && *options.display != "window" && *options.display != "terminal" &&
      *options.display != "headless")
    return "--display must be window, terminal or headless";
  if (options.adapter && *options.adapter != "colour" && *options.adapter != "mono")
    return "--adapter must be colour or mono";
  if (options.memory) {
    const std::string& m = *options.memory;
    if (m.empty() || m.size() > 5 || m.find_first_not_of("0123456789") != std::string::npos || std::stol(m) > 65535)
      return "--memory must be a number of kilobytes from 0 to 65535";
  }
  if (options.printer && options.printer->empty()) return "--printer needs a file name or off";
  if (options.printer_encoding && *options.printer_encoding != "utf8" && *options.printer_encoding != "cp437")
    return "--printer-encoding must be utf8 or cp437";
  if (options.disk && options.disk->empty()) return "--disk needs a folder";
  return {};
}

std::string help_text(const std::filesystem::path& disk_folder) {
  return "Usage: tr5 [OPTION]...\n"
         "Runs the TR 5 program disk of November-December 1989: the menu, then the\n"
         "program chosen there, then the menu again, until FINE. Only the disk's own\n"
         "programs are ever started.\n"
         "\n"
         "Options:\n"
         "  --display window|terminal|headless\n"
         "                  how the machine is shown (default: a window in a graphical\n"
         "                  session, else this terminal, else headless)\n"
         "  --memory KB     base memory the BIOS reports, 0 to 65535 (default 640)\n"
         "  --adapter colour|mono\n"
         "                  the display adapter the machine starts with (default colour)\n"
         "  --printer FILE|off\n"
         "                  the file the printer writes to (default stampante.txt in the\n"
         "                  disk folder), or off: the printer is not ready\n"
         "  --printer-encoding utf8|cp437\n"
         "                  how the printer file is written: utf8 (default) opens right in\n"
         "                  any editor, cp437 keeps the printer's own bytes\n"
         "  --disk DIR      the folder the programs run in (default: the disk folder\n"
         "                  below)\n"
         "  --version       print the version and end\n"
         "  -h, --help      print this help and end\n"
         "\n"
         "Machine settings, read from the environment (the options win over them):\n"
         "  TR5_DISPLAY=terminal        as --display\n"
         "  TR5_MEMORY_KB=256           as --memory\n"
         "  TR5_ADAPTER=mono            as --adapter\n"
         "  TR5_PRINTER=letter.txt      as --printer\n"
         "  TR5_PRINTER_ENCODING=cp437  as --printer-encoding\n"
         "  TR5_TERMINAL_CELLS=sextant  terminal: graphics in quadrant, sextant or braille\n"
         "                              characters (default auto: sextants where the\n"
         "                              terminal draws them itself)\n"
         "  TR5_KEYS=script.txt         headless: the key script to play\n"
         "  TR5_SNAPSHOTS=shots         headless: the folder for snapshots (default: here)\n"
         "  TR5_SOUND_LOG=tones.txt     append every tone as a \"frequency ticks\" line\n"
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

void export_machine_settings(const Options& options) {
  if (options.display) export_value("TR5_DISPLAY", *options.display);
  if (options.memory) export_value("TR5_MEMORY_KB", *options.memory);
  if (options.adapter) export_value("TR5_ADAPTER", *options.adapter);
  if (options.printer) export_value("TR5_PRINTER", *options.printer);
  if (options.printer_encoding) export_value("TR5_PRINTER_ENCODING", *options.printer_encoding);
  const char* printer = std::getenv("TR5_PRINTER");
  if (printer && *printer && std::string(printer) != "off") export_path("TR5_PRINTER");
  export_path("TR5_KEYS");
  export_path("TR5_SNAPSHOTS");
  export_path("TR5_SOUND_LOG");
}

std::filesystem::path user_disk_folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::filesystem::path(data) / "tr5-disk";
  const char* home = std::getenv("HOME");
  const std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
  return base / ".local" / "share" / "tr5-disk";
}

std::vector<std::string> fill_disk_folder(const std::filesystem::path& shipped, const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  std::vector<std::string> copied;
  fs::create_directories(target);
  std::set<std::string> present;
  for (const auto& entry : fs::directory_iterator(target)) present.insert(lower(entry.path().filename().string()));
  std::error_code ec;
  if (!fs::is_directory(shipped, ec)) return copied;
  for (const auto& entry : fs::directory_iterator(shipped)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (present.count(lower(name))) continue;
    const std::string problem = add_file(entry.path(), target / name);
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
