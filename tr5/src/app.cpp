#include "app.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "console/machine.h"
#include "console/machine_region.h"
#include "cycle.h"
#include "run_child.h"

namespace tr5 {
namespace {

// The key script, read once for the whole cycle.
std::string read_key_script(const std::string& file) {
  if (file.empty()) return {};
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  if (!in) throw std::runtime_error("cannot read the key script " + file);
  return all.str();
}

const char* display_name(console::DisplayKind kind) {
  switch (kind) {
    case console::DisplayKind::window: return "window";
    case console::DisplayKind::terminal: return "terminal";
    case console::DisplayKind::headless: break;
  }
  return "headless";
}

std::filesystem::path prepare_disk_folder(const Options& options) {
  namespace fs = std::filesystem;
  if (options.disk) {
    const fs::path disk = fs::absolute(*options.disk).lexically_normal();
    if (!fs::is_directory(disk)) throw std::runtime_error("the disk folder " + disk.string() + " does not exist");
    return disk;
  }
  const fs::path disk = user_disk_folder();
  const fs::path shipped = shipped_disk_folder();
  if (!fs::is_directory(shipped))
    std::fprintf(stderr, "tr5: the shipped disk %s is missing; using %s as it is\n", shipped.c_str(), disk.c_str());
  fill_disk_folder(shipped, disk);
  return disk;
}

}  // namespace

int run_tr5(const Options& options) {
  try {
    const std::filesystem::path disk = prepare_disk_folder(options);
    export_machine_settings(options);
    console::Settings settings = console::settings_from_environment();
    // Every program of the cycle opens the same machine, with the same settings.
    ::setenv("TR5_DISPLAY", display_name(settings.display), 1);
    if (!settings.snapshots_dir.empty()) {
      settings.snapshots_dir = std::filesystem::absolute(settings.snapshots_dir).string();
      ::setenv("TR5_SNAPSHOTS", settings.snapshots_dir.c_str(), 1);
    }
    std::optional<console::HandedKeyScript> script;
    if (settings.display == console::DisplayKind::headless) {
      script.emplace(read_key_script(settings.keys_file));
      settings.keys_fd = script->fd();
    }
    settings.disk_dir = disk.string();
    settings.create_shared = true;
    console::Machine machine(settings, "tr5");
    std::vector<HandedOn> handed = {{"TR5_MACHINE", machine.region()->fd()}};
    if (script) handed.push_back({"TR5_KEY_SCRIPT_FD", script->fd()});
    const std::filesystem::path programs = executable_folder();
    const ProgramRunner runner = [&](const std::string& name) {
      return run_disk_program(programs, name, disk, handed);
    };
    return run_disk(machine, runner);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tr5: %s\n", e.what());
    return 2;
  }
}

}  // namespace tr5
