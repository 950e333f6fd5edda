#include "console/machine.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "console/disk_lock.h"
#include "console/interrupt.h"
#include "display_factory.h"
#include "private/failure_location.h"
#include "private/host_clock.h"

namespace console {

namespace {

constexpr double kHeadlessStartOfDay = 8 * 3600.0;

}  // namespace

Machine::Machine(const Settings& settings, std::string_view program_name, const Attachment& attachment)
    : settings_(settings),
      attachment_(attachment),
      screen_(*this),
      keyboard_(*this),
      speaker_(*this),
      printer_(*this),
      disk_(*this, settings.disk_dir.empty() ? std::filesystem::path(".") : std::filesystem::path(settings.disk_dir)),
      clock_(*this) {
  const auto memory = static_cast<std::uint16_t>(settings.memory_kb < 0 ? 0 : settings.memory_kb > 65535 ? 65535 : settings.memory_kb);
  bool fresh = true;
  if (attachment.running_state) {
    state_ = attachment.running_state;
    fresh = false;
  } else if (attachment.create_shared || attachment.machine_fd >= 0) {
    region_ = std::make_unique<MachineRegion>(attachment.create_shared ? MachineRegion::create()
                                                                       : MachineRegion::attach(attachment.machine_fd));
    state_ = &region_->state();
    fresh = attachment.create_shared;
  } else {
    own_state_ = std::make_unique<MachineState>();
    state_ = own_state_.get();
  }
  screen_.bind(state_);
  keyboard_.bind(state_);
  if (fresh) {
    reset_state(*state_, memory, settings.mono_adapter);
    if (region_) region_->own();
    state_->host_start_monotonic = host_clock::monotonic();
    state_->start_time_of_day =
        settings.display == DisplayKind::headless ? kHeadlessStartOfDay : host_clock::time_of_day();
  }
  std::snprintf(state_->program_name, sizeof state_->program_name, "%.*s",
                static_cast<int>(program_name.size()), program_name.data());
  // Under tr5 the cycle's recording was opened once, by tr5.
  if (attachment_.record_fd < 0 && !settings_.record_file.empty())
    recording_ = std::make_unique<RecordingFile>(settings_.record_file);
  display_ = make_display(*this, settings_);
  keyboard_.bind(display_.get());
  watch_session();
  detail::location_opened(location_);
}

Machine::~Machine() {
  detail::location_closed(location_);
  // What was printed last reaches the state that the next program of the
  // cycle, or tr5, goes on with.
  if (state_) screen_.flush_glyphs();
  reader_.reset();
  display_.reset();
  finish_session();
}

void Machine::watch_session() {
  const int record_fd = recording_ ? recording_->fd() : attachment_.record_fd;
  if (record_fd >= 0) {
    recorder_ = std::make_unique<KeyRecorder>(*this, record_fd);
    keyboard_.watch(recorder_.get());
  }
  if (settings_.speak) {
    reader_ = std::make_unique<ScreenReader>(*this, open_speech_engine(settings_.display));
    keyboard_.watch(reader_.get());
  }
}

void Machine::finish_session() {
  if (!recording_) return;
  const std::string problem = recording_->finish(state_->session.record_failed != 0);
  if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", state_->program_name, problem.c_str());
}

BiosData Machine::bios() const { return BiosData{state_->equipment, state_->memory_kb}; }

void Machine::fail(int code, const std::string& detail) const { throw Failure(code, location_, detail); }

bool Machine::switched_off() const { return state_->switched_off(); }

int run_on(Machine& machine, const std::function<int(Machine&)>& program) {
  try {
    int status = program(machine);
    machine.screen().flush_glyphs();
    machine.display().program_ended(status);
    return status;
  } catch (const MachineHalt& halt) {
    return halt.status;
  } catch (const Failure& f) {
    // The machine's own way: the message where the cursor is, then back to the system.
    std::string message = std::string(f.what()) + " (errore " + std::to_string(f.code()) + " al punto " +
                          std::to_string(f.location()) + ")";
    std::fprintf(stderr, "%s: %s\n", machine.state().program_name, message.c_str());
    try {
      auto& s = machine.screen();
      if (s.col() > 1) s.line_end();
      s.print_line(message);
    } catch (const MachineHalt& halt) {
      return halt.status;
    } catch (const std::exception&) {
    }
    try {
      machine.display().program_ended(1);
    } catch (const MachineHalt& halt) {
      return halt.status;
    } catch (const std::exception& e) {
      // A final snapshot that cannot be written fails the run as on a normal end.
      std::fprintf(stderr, "%s: %s\n", machine.state().program_name, e.what());
      return 2;
    }
    return 1;
  }
}

namespace {
// A machine that could not be opened, or a program stopped by something
// other than a failure of the machine: the reason, and status 2.
int stopped(std::string_view name, const std::exception& e) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(), e.what());
  return 2;
}
}  // namespace

int run_program(std::string_view name, const std::function<int(Machine&)>& program) {
  Settings settings;
  Attachment attachment;
  try {
    settings = settings_from_environment();
    attachment = attachment_from_environment();
  } catch (const std::exception& e) {
    return stopped(name, e);
  }
  return run_program(name, settings, attachment, program);
}

int run_program(std::string_view name, const Settings& settings, const Attachment& attachment,
                const std::function<int(Machine&)>& program) {
  try {
    std::optional<DiskLock> lock;
#ifndef __EMSCRIPTEN__  // the page keeps its folder to itself
    // Started by hand: never beside a tr5 on the same files. Under tr5 the
    // folder is held by the tr5 that handed the machine on.
    if (attachment.machine_fd < 0 && !attachment.create_shared && !attachment.running_state) {
      std::error_code ec;
      std::filesystem::path folder =
          std::filesystem::absolute(settings.disk_dir.empty() ? "." : settings.disk_dir, ec).lexically_normal();
      if (!folder.has_filename()) folder = folder.parent_path();
      lock.emplace(folder, DiskLock::share);
    }
#endif
    Machine machine(settings, name, attachment);
    // A display that an interrupt switched off halts the program gracefully.
    return interrupted_status(run_on(machine, program));
  } catch (const MachineHalt& halt) {
    return interrupted_status(halt.status);
  } catch (const std::exception& e) {
    return stopped(name, e);
  }
}

}  // namespace console
