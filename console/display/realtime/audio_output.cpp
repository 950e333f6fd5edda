/*
 * Plays the machine's tone ring through an SDL device, whose callback has the synth render samples
 * and fetch tones from the ring as it needs them. Setup may stop at either step, and the
 * destructor undoes only what succeeded.
 */
#include "audio_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

namespace console::realtime {

namespace {
// Sound libraries may report a missing card on standard error; that would
// scribble over a terminal monitor, so they speak to /dev/null meanwhile.
class QuietStderr {
 public:
  QuietStderr() {
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Standard error is redirected only if its copy was saved, since otherwise it could not be put
    // back.
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }

 private:
  int saved_ = -1;
};
}  // namespace

AudioOutput::AudioOutput(MachineState& state) : state_(state), synth_(kRate) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBufferFrames;
  want.callback = &AudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  // SDL opens devices paused; this starts the callbacks.
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::callback(void* self, unsigned char* stream, int len) {
  auto* out = static_cast<AudioOutput*>(self);
  // SDL counts bytes: 960 of them are 240 mono float samples.
  out->synth_.render(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)),
                     [out] { return pop_tone(out->state_); });
}

void AudioOutput::beep() { synth_.beep(); }

void AudioOutput::drain() {
  // With a device open, the callback empties the ring.
  if (device_ != 0) return;
  while (pop_tone(state_)) {
  }
}

}  // namespace console::realtime
