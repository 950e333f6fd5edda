#pragma once
// What tr5 takes from its command line, and the folders it works with.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tr5 {

struct Options {
  // The machine settings given as options (setting_table.h), by variable,
  // each already checked: TR5_ADAPTER -> mono.
  std::map<std::string, std::string> machine;
  std::optional<std::string> disk;     // the folder the programs run in
  std::optional<std::string> run;      // the program the cycle starts at, as the menu hands over
  bool help = false;
  bool version = false;
};

// Parses "--name value" and "--name=value". Returns an error text, or empty.
std::string parse_command_line(const std::vector<std::string>& args, Options& options);

// What --help prints; `disk_folder` is the per-user folder as it is here.
std::string help_text(const std::filesystem::path& disk_folder);

// What --version prints.
std::string version_text();

// Puts the options into the TR5_* variables that every machine of the cycle
// reads; relative paths become absolute, as the programs run in the disk folder.
void export_machine_settings(const Options& options);

// $XDG_DATA_HOME/tr5-disk, else ~/.local/share/tr5-disk.
std::filesystem::path user_disk_folder();

// Copies into `target` the files of `shipped` that it lacks (names compared
// without regard to case); never writes into `shipped`. Returns the names copied.
std::vector<std::string> fill_disk_folder(const std::filesystem::path& shipped, const std::filesystem::path& target);

}  // namespace tr5
