#pragma once
// How a program is handed its machine, apart from what the user sets
// (settings.h): the region and key script of a running tr5, or the state of
// a machine of this process.
#include "console/state.h"

namespace console {

struct Attachment {
  int machine_fd = -1;         // TR5_MACHINE: the region of a running tr5, to attach to
  bool create_shared = false;  // tr5: make a region for the programs it starts
  int keys_fd = -1;            // TR5_KEY_SCRIPT_FD: the key script tr5 read, handed on
  int record_fd = -1;          // TR5_RECORD_FD: tr5's recording, handed on
  // The state of a machine of this process to go on with: the browser
  // build runs the whole cycle in one process.
  MachineState* running_state = nullptr;

  // The machine is another's, which shows it: this program opens no display.
  bool on_anothers_machine() const { return machine_fd >= 0 && !create_shared; }
};

// TR5_MACHINE, TR5_KEY_SCRIPT_FD and TR5_RECORD_FD, as tr5 handed them on. Throws
// std::invalid_argument for a value that is no open descriptor.
Attachment attachment_from_environment();

}  // namespace console
