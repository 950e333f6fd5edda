#include "app.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "console/disk_lock.h"
#include "console/interrupt.h"
#include "console/install_layout.h"
#include "console/machine.h"
#include "console/machine_region.h"
#include "console/recording.h"
#include "console/setting_table.h"
#include "cycle.h"
#include "run_child.h"

namespace tr5 {
namespace {

// The machine an interrupt switches off, for as long as it is there.
struct WatchedMachine {
  explicit WatchedMachine(console::Machine& m) { console::watch_for_interrupts(&m.state()); }
  ~WatchedMachine() { console::watch_for_interrupts(nullptr); }
  WatchedMachine(const WatchedMachine&) = delete;
  WatchedMachine& operator=(const WatchedMachine&) = delete;
};

const char* display_name(console::DisplayKind kind) {
  switch (kind) {
    case console::DisplayKind::window: return "window";
    case console::DisplayKind::terminal: return "terminal";
    case console::DisplayKind::headless:
    case console::DisplayKind::web: break;
  }
  return "headless";
}

// The folder the programs run in: there, readable, and this tr5's alone.
std::filesystem::path open_disk_folder(const Options& options, std::optional<console::DiskLock>& lock) {
  namespace fs = std::filesystem;
  const fs::path disk = options.disk ? fs::absolute(*options.disk).lexically_normal() : user_disk_folder();
  std::error_code made, ec;
  if (!options.disk) fs::create_directories(disk, made);
  if (!fs::is_directory(disk, ec)) {
    if (made) throw std::runtime_error("the disk folder " + disk.string() + " cannot be created: " + made.message());
    throw std::runtime_error("the disk folder " + disk.string() + (ec ? " cannot be read: " + ec.message() : " does not exist"));
  }
  if (::access(disk.c_str(), R_OK | X_OK) != 0)
    throw std::runtime_error("the disk folder " + disk.string() + " cannot be read: " + std::strerror(errno));
  lock.emplace(disk);
  return disk;
}

// Adds the shipped files the folder lacks, and says which.
void fill_from_shipped_disk(const std::filesystem::path& disk) {
  const std::filesystem::path shipped = console::shipped_disk_folder();
  std::error_code ec;
  if (!std::filesystem::is_directory(shipped, ec)) {
    std::fprintf(stderr, "tr5: the shipped disk %s is missing; using %s as it is\n", shipped.c_str(), disk.c_str());
    return;
  }
  const std::vector<std::string> added = fill_disk_folder(shipped, disk);
  if (added.empty()) return;
  std::string names;
  for (const std::string& name : added) names += (names.empty() ? "" : ", ") + name;
  std::fprintf(stderr, "tr5: added to the disk folder %s the shipped files it lacked: %s\n", disk.c_str(),
               names.c_str());
}

// Said once, before the screen starts: the quiet is not a fault.
void say_when_silent_over_ssh(const console::Settings& settings) {
  if (settings.sound || settings.display != console::DisplayKind::terminal ||
      !console::setting_from_environment("TR5_SOUND").empty())
    return;
  std::fprintf(stderr, "tr5: no sound over SSH, where it would play on the far machine; --sound on plays it\n");
}

}  // namespace

int run_tr5(const Options& options) {
  // From here on an interrupt ends tr5 the orderly way, with its status.
  console::InterruptCatcher interrupts;
  try {
    export_machine_settings(options);
    console::Settings settings = console::settings_from_environment();
    say_when_silent_over_ssh(settings);
    // tr5's machine is the one the programs attach to.
    console::Attachment attachment;
    attachment.create_shared = true;
    std::optional<console::HandedKeyScript> script;
    // A script plays headless as a test, or visibly on a window or a terminal;
    // read once for the whole cycle (a pipe will do).
    if (settings.display == console::DisplayKind::headless || !settings.keys_file.empty()) {
      script.emplace(console::read_key_script_file(settings.keys_file));
      attachment.keys_fd = script->fd();
    }
    // One recording for the whole cycle, written by each program in turn.
    std::optional<console::RecordingFile> recording;
    if (!settings.record_file.empty()) {
      recording.emplace(settings.record_file);
      settings.record_file.clear();
      attachment.record_fd = recording->fd();
      ::unsetenv("TR5_RECORD");
    }
    std::optional<console::DiskLock> lock;
    const std::filesystem::path disk = open_disk_folder(options, lock);
    fill_from_shipped_disk(disk);
    const std::filesystem::path programs = console::programs_folder();
    // A bare name would start whatever the current folder holds under it.
    if (programs.empty()) throw std::runtime_error("cannot tell where the disk's programs are installed");
    // Every program of the cycle opens the same machine, with the same settings.
    ::setenv("TR5_DISPLAY", display_name(settings.display), 1);
    if (!settings.snapshots_dir.empty()) {
      settings.snapshots_dir = std::filesystem::absolute(settings.snapshots_dir).string();
      ::setenv("TR5_SNAPSHOTS", settings.snapshots_dir.c_str(), 1);
    }
    settings.disk_dir = disk.string();
    bool record_failed = false;
    int status = 0;
    {
      console::Machine machine(settings, "tr5", attachment);
      const WatchedMachine watched(machine);
      std::vector<HandedOn> handed = {{"TR5_MACHINE", machine.region()->fd()}};
      if (script) handed.push_back({"TR5_KEY_SCRIPT_FD", script->fd()});
      if (recording) handed.push_back({"TR5_RECORD_FD", recording->fd()});
      const ProgramRunner runner = [&](const std::string& name) {
        return run_disk_program(programs, name, disk, handed);
      };
      status = run_disk(machine, runner, options.run.value_or(""));
      record_failed = machine.state().session.record_failed != 0;
    }
    // After the display is gone, so that a terminal shows what went wrong.
    if (recording) {
      const std::string problem = recording->finish(record_failed);
      if (!problem.empty()) {
        std::fprintf(stderr, "tr5: %s\n", problem.c_str());
        if (status == 0) status = 1;
      }
    }
    return console::interrupted_status(status);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tr5: %s\n", e.what());
    return console::interrupted_status(2);
  }
}

}  // namespace tr5
