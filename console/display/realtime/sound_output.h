#pragma once
// The speaker through the host's sound card, as a monitor uses it. The sound
// card lives in the SDL module (sdl_module.h), loaded only when a monitor
// asks for it.
#include <memory>

#include "console/state.h"

namespace console::realtime {

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // The host has a sound device (the tones are heard).
  virtual bool playing() const = 0;
  // The keyboard's beep (a full type-ahead buffer).
  virtual void beep() = 0;
};

// Plays the tones of `state`'s tone ring from now on; nullptr when this
// build or this host has no sound.
std::unique_ptr<SoundOutput> open_sound(MachineState& state);

}  // namespace console::realtime
