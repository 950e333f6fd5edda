#pragma once
// The emulated 1989 machine: one state and the services over it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/attachment.h"
#include "console/clock.h"
#include "console/disk.h"
#include "console/display.h"
#include "console/failure.h"
#include "console/keyboard.h"
#include "console/machine_region.h"
#include "console/printer.h"
#include "console/reader.h"
#include "console/recording.h"
#include "console/screen.h"
#include "console/settings.h"
#include "console/speaker.h"
#include "console/state.h"

namespace console {

// What the BIOS data area tells a program.
struct BiosData {
  std::uint16_t equipment;  // bits 4-5 both set: started in monochrome mode
  std::uint16_t memory_kb;
};

class Machine {
 public:
  // Opens the machine the settings describe, on what `attachment` hands
  // over: the shared region of a running tr5, or a fresh state with a
  // display of its own.
  explicit Machine(const Settings& settings, std::string_view program_name = {}, const Attachment& attachment = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Screen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Speaker& speaker() { return speaker_; }
  Printer& printer() { return printer_; }
  Disk& disk() { return disk_; }
  Clock& clock() { return clock_; }
  BiosData bios() const;

  // The location that failures report (a program sets it where it matters).
  void at(int location) { location_ = location; }
  int location() const { return location_; }
  [[noreturn]] void fail(int code, const std::string& detail = {}) const;

  const Settings& settings() const { return settings_; }
  const Attachment& attachment() const { return attachment_; }
  MachineState& state() { return *state_; }
  const MachineState& state() const { return *state_; }
  Display& display() { return *display_; }
  const Display& display() const { return *display_; }
  // The user switched the machine off (closed the window, or a signal).
  bool switched_off() const;
  // The region shared with the programs of a cycle (tr5's, or the one
  // attached to), or null.
  MachineRegion* region() { return region_.get(); }


 private:
  // The session's recording and reader, when the settings ask for them.
  void watch_session();
  void finish_session();

  Settings settings_;
  Attachment attachment_;
  MachineState* state_ = nullptr;
  std::unique_ptr<MachineState> own_state_;
  std::unique_ptr<MachineRegion> region_;
  std::unique_ptr<Display> display_;
  Screen screen_;
  Keyboard keyboard_;
  Speaker speaker_;
  Printer printer_;
  Disk disk_;
  Clock clock_;
  int location_ = 0;
  std::unique_ptr<RecordingFile> recording_;
  std::unique_ptr<KeyRecorder> recorder_;
  std::unique_ptr<ScreenReader> reader_;
};

// Runs a program on a machine opened from the environment: the entry of
// every main.cpp. An unhandled failure ends the program with its message and
// number; a halted machine (key script used up, window closed) ends it with
// the halt's status.
int run_program(std::string_view name, const std::function<int(Machine&)>& program);
// The same on a machine opened from given settings and attachment (the
// page's cycle).
int run_program(std::string_view name, const Settings& settings, const Attachment& attachment,
                const std::function<int(Machine&)>& program);

// Runs a program on a given machine with the same handling; for tests.
int run_on(Machine& machine, const std::function<int(Machine&)>& program);

}  // namespace console
