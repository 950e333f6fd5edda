/*
 * Plays the machine's tone ring through an SDL device, with two threads beside the caller's: SDL's
 * callback renders samples, and the keeper closes and reopens the device. The keeper sleeps on
 * state_.sound_sequence, which beep() and the destructor raise before waking it. The callback
 * stamps last_sound_ while there is sound, and the keeper measures the silence from that stamp.
 * The destructor joins the keeper before closing the device, so the two never close it together.
 */
#include "sdl_audio.h"

#include <SDL.h>

#include "console/futex.h"
#include "private/host_clock.h"
#include "realtime/quiet_stderr.h"
#include "shared/tone_ring.h"

namespace console::window {

namespace {
bool tones_waiting(const MachineState& s) {
  return s.tone_head.load(std::memory_order_acquire) != s.tone_tail.load(std::memory_order_acquire);
}
}  // namespace

AudioOutput::AudioOutput(MachineState& state, double release_after)
    : state_(state), synth_(kRate), release_after_(release_after) {
  {
    realtime::QuietStderr quiet;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    subsystem_ = true;
    available_ = open_device();
  }
  if (available_) keeper_ = std::thread([this] { keeper(); });
}

AudioOutput::~AudioOutput() {
  stop_.store(true);
  state_.sound_sequence.fetch_add(1);
  futex_wake_all(state_.sound_sequence);
  if (keeper_.joinable()) keeper_.join();
  close_device();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();  // frees SDL's hints and error texts
}

bool AudioOutput::open_device() {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBufferFrames;
  want.callback = &AudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Stamped before the device opens, so that a device just taken is not let go at once on account
  // of an old stamp.
  last_sound_.store(host_clock::monotonic());
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::close_device() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void AudioOutput::keeper() {
  // Holds the device while there is sound, lets it go after a silence and
  // takes it again when the program queues a tone (it wakes us).
  while (!stop_.load()) {
    // Read before the checks below: a beep that comes between them and the wait changes the value,
    // and futex_wait then returns instead of sleeping through it.
    const std::uint32_t seen = state_.sound_sequence.load(std::memory_order_acquire);
    if (device_ != 0) {
      if (!tones_waiting(state_) && host_clock::monotonic() - last_sound_.load() > release_after_) {
        realtime::QuietStderr quiet;
        close_device();
        continue;
      }
      // Silence wakes nobody, so the wait ends by itself every half second to look at the clock
      // again.
      futex_wait(state_.sound_sequence, seen, 0.5);
    } else {
      if (tones_waiting(state_) || beep_wanted_.exchange(false)) {
        realtime::QuietStderr quiet;
        if (!open_device()) {
          // Without a device the waiting tones are dropped; left in the ring, they would make this
          // loop retry without a pause.
          while (shared::pop_tone(state_)) {
          }
        }
        continue;
      }
      futex_wait(state_.sound_sequence, seen, 1.0);
    }
  }
}

void AudioOutput::callback(void* self, unsigned char* stream, int len) {
  auto* out = static_cast<AudioOutput*>(self);
  // The length is in bytes and there is one channel of floats: 960 bytes are 240 frames.
  const int frames = len / static_cast<int>(sizeof(float));
  auto* samples = reinterpret_cast<float*>(stream);
  out->synth_.render(samples, frames, [out] { return shared::pop_tone(out->state_); });
  if (out->synth_.busy() || tones_waiting(out->state_)) out->last_sound_.store(host_clock::monotonic());
}

void AudioOutput::beep() {
  synth_.beep();
  beep_wanted_.store(true);
  // A released device is taken again by the keeper; the beep then plays.
  state_.sound_sequence.fetch_add(1);
  futex_wake_all(state_.sound_sequence);
}

}  // namespace console::window
