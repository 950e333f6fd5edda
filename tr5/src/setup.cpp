#include "setup.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string help_text() {
  return "Usage: tr5 [--display window|terminal|headless] [--memory KB] [--adapter colour|mono]\n"
         "           [--printer FILE|off] [--printer-encoding utf8|cp437] [--disk DIR]\n"
         "\n"
         "Runs the TR 5 program disk: starts the menu in the disk folder and, when it ends,\n"
         "runs the program.bat it wrote (ECHO, one of the disk's programs, tr5, Type), again\n"
         "and again until FINE. Only the disk's own programs are ever started.\n"
         "\n"
         "  --display   how the machine is shown (default: a window in a graphical session,\n"
         "              else the terminal, else headless)\n"
         "  --memory    base memory the BIOS reports, in KB (default 640)\n"
         "  --adapter   colour or mono display adapter (default colour)\n"
         "  --printer   file the printer port writes to, or off: printer not ready\n"
         "  --printer-encoding\n"
         "              utf8 (default): the printer file opens right in any editor;\n"
         "              cp437: the printer's own bytes\n"
         "  --disk      the disk folder; default $XDG_DATA_HOME/tr5-disk or\n"
         "              ~/.local/share/tr5-disk, filled on first use from the shipped disk\n"
         "              (only missing files are copied; your files stay between runs)\n"
         "\n"
         "The TR5_* variables (TR5_DISPLAY, TR5_MEMORY_KB, TR5_ADAPTER, TR5_PRINTER,\n"
         "TR5_PRINTER_ENCODING, TR5_KEYS, TR5_SNAPSHOTS, TR5_SOUND_LOG) are read too; the\n"
         "options win over them.\n";
}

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
  return copied;
}

std::filesystem::path executable_folder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return self.parent_path();
}

std::filesystem::path shipped_disk_folder() {
  std::error_code ec;
  const auto installed = executable_folder() / ".." / "share" / "tr5" / "disk";
  if (std::filesystem::is_directory(installed, ec)) return installed.lexically_normal();
#ifdef TR5_SHIPPED_DISK
  return TR5_SHIPPED_DISK;
#else
  return installed.lexically_normal();
#endif
}

}  // namespace tr5
