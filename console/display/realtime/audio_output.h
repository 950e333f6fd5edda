#pragma once
// The speaker through the host's sound card (SDL audio, 48 kHz, a few
// milliseconds of buffer). Without a sound device it stays silent and
// nothing else changes.
#include <memory>

#include "console/state.h"
#include "tone_synth.h"

namespace console::realtime {

class AudioOutput {
 public:
  // Plays the tones of `state`'s tone ring from now on.
  explicit AudioOutput(MachineState& state);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool playing() const { return device_ != 0; }
  // The keyboard's beep (a full type-ahead buffer).
  void beep();
  // Drops the tones nobody will hear (no device), so the ring never fills.
  void drain();

  static constexpr int kRate = 48000;
  static constexpr int kBufferFrames = 240;  // 5 ms

 private:
  static void callback(void* self, unsigned char* stream, int len);
  MachineState& state_;
  ToneSynth synth_;
  unsigned device_ = 0;
  bool subsystem_ = false;
};

}  // namespace console::realtime
