#pragma once
// The PC speaker as a sound card hears it: a square wave whose edges are
// band-limited steps (windowed sinc), so high tones do not alias and note
// changes do not click. Tones are scheduled on the machine's clock: each
// one lasts exactly its length, and a tone that starts where the previous
// one ended follows it without a gap.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tone_ring.h"

namespace console::shared {

class ToneSynth {
 public:
  // `lead_seconds`: how far behind the program's clock the sound runs, so
  // the next tone of a tune is always in the ring before it is due.
  explicit ToneSynth(double sample_rate = 48000, double lead_seconds = 0.007, float amplitude = 0.25f);

  using ToneSource = std::function<std::optional<ToneRequest>()>;
  // Fills `frames` mono samples; asks `next_tone` whenever it can take one.
  void render(float* out, int frames, const ToneSource& next_tone);

  // A short beep of the keyboard (a full type-ahead buffer); any thread.
  void beep();

  double sample_rate() const { return rate_; }
  // True while a tone is playing or queued samples are still ringing out.
  bool busy() const { return active_ || level_ != 0.0f; }

  // Half width of the band-limited step in samples (its delay).
  static constexpr int kHalfWidth = 16;

 private:
  struct Current {
    double frequency;
    double begin;  // sample time
    double end;
    double start_machine;
    double end_machine;
  };
  void advance_to(double until, const ToneSource& next_tone);
  bool take_tone(const ToneSource& next_tone, double at, double until);
  void add_edge(double time, float new_level);
  static bool audible(double frequency, double rate);

  double rate_;
  double lead_;
  float amplitude_;

  static constexpr int kPhases = 128;
  static constexpr int kRing = 64;  // > 2 * kHalfWidth + 1, power of two
  // residual_[p][j]: band-limited minus ideal step, edge at phase p/kPhases
  // after sample floor(t); j runs over samples floor(t)-H+1 .. floor(t)+H.
  std::vector<std::array<float, 2 * kHalfWidth>> residual_;

  std::int64_t out_index_ = 0;    // next sample to output
  double cursor_ = kHalfWidth;    // synthesis done up to this sample time
  std::array<float, kRing> resid_ring_{};
  std::array<float, kRing> step_ring_{};
  float output_level_ = 0;        // running sum of steps already output
  float level_ = 0;               // level at the synthesis cursor

  bool active_ = false;
  Current tone_{};
  double next_edge_ = 0;
  double last_edge_ = 0;
  bool anchored_ = false;
  double offset_ = 0;             // sample time = machine seconds * rate + offset
  double last_end_machine_ = -1;
  double last_end_sample_ = 0;
  std::optional<ToneRequest> pending_;
  std::int64_t quiet_ = 0;        // samples of exact silence output in a row
  std::atomic<int> beeps_{0};
};

}  // namespace console::shared
