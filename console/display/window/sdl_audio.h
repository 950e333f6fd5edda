#pragma once
// The speaker through the host's sound card (SDL audio, 48 kHz, 5 ms
// buffers). The device is let go after some seconds of silence, so an idle
// machine costs the host nothing, and taken again at the next tone. Without
// a sound device it stays silent and nothing else changes.
#include <atomic>
#include <memory>
#include <thread>

#include "console/state.h"
#include "realtime/sound_output.h"
#include "shared/tone_synth.h"

namespace console::window {

class AudioOutput : public realtime::SoundOutput {
 public:
  // Plays the tones of `state`'s tone ring from now on.
  explicit AudioOutput(MachineState& state, double release_after = kReleaseAfter);
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // The host has a sound device (the tones are heard).
  bool playing() const override { return available_; }
  // The keyboard's beep (a full type-ahead buffer).
  void beep() override;

  static constexpr int kRate = 48000;
  static constexpr int kBufferFrames = 240;  // 5 ms
  static constexpr double kReleaseAfter = 5.0;  // seconds of silence before the device is let go
  // The device is held now (tests).
  bool holding_device() const { return device_ != 0; }

 private:
  static void callback(void* self, unsigned char* stream, int len);
  bool open_device();
  void close_device();
  void keeper();

  MachineState& state_;
  shared::ToneSynth synth_;
  unsigned device_ = 0;
  bool subsystem_ = false;
  bool available_ = false;
  double release_after_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> beep_wanted_{false};
  std::atomic<double> last_sound_{0};  // host seconds of the last non-silent callback
  std::thread keeper_;
};

}  // namespace console::window
