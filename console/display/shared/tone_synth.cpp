#include "tone_synth.h"

#include <cmath>

namespace console::shared {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kBeepFrequency = 800;
constexpr double kBeepSeconds = 0.06;
// Contiguous tones: the next one starts where this one ended (machine time).
constexpr double kContiguous = 1e-4;

double blackman(double x) {  // x in [-1, 1]
  return 0.42 + 0.5 * std::cos(kPi * x) + 0.08 * std::cos(2 * kPi * x);
}
}  // namespace

ToneSynth::ToneSynth(double sample_rate, double lead_seconds, float amplitude)
    : rate_(sample_rate), lead_(lead_seconds), amplitude_(amplitude), residual_(kPhases + 1) {
  // The integral of a windowed sinc with its cutoff a little below the
  // Nyquist frequency, sampled finely, then read at kPhases offsets.
  const double cutoff = std::min(0.45, 20000.0 / sample_rate);  // cycles per sample
  constexpr int kFine = 64;
  const int points = 2 * kHalfWidth * kFine;
  std::vector<double> integral(points + 1, 0.0);
  double sum = 0;
  for (int i = 0; i < points; ++i) {
    const double t = -kHalfWidth + (i + 0.5) / kFine;
    const double x = 2 * cutoff * t;
    const double sinc = t == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
    sum += 2 * cutoff * sinc * blackman(t / kHalfWidth) / kFine;
    integral[i + 1] = sum;
  }
  for (double& v : integral) v /= sum;
  auto step_at = [&](double t) {  // band-limited step at time t after the edge
    if (t <= -kHalfWidth) return 0.0;
    if (t >= kHalfWidth) return 1.0;
    const double pos = (t + kHalfWidth) * kFine;
    const int i = static_cast<int>(pos);
    const double f = pos - i;
    return integral[i] + (i < points ? (integral[i + 1] - integral[i]) * f : 0.0);
  };
  for (int p = 0; p <= kPhases; ++p) {
    const double frac = static_cast<double>(p) / kPhases;
    for (int j = 0; j < 2 * kHalfWidth; ++j) {
      const double t = (j - kHalfWidth + 1) - frac;  // sample minus edge time
      const double ideal = t >= 0 ? 1.0 : 0.0;
      residual_[p][j] = static_cast<float>(step_at(t) - ideal);
    }
  }
}

bool ToneSynth::audible(double frequency, double rate) {
  return frequency > 0 && frequency < 32767 && frequency < rate * 0.45;
}

void ToneSynth::beep() { beeps_.fetch_add(1, std::memory_order_relaxed); }

void ToneSynth::add_edge(double time, float new_level) {
  const float delta = new_level - level_;
  level_ = new_level;
  if (delta == 0) return;
  const double base = std::floor(time);
  const auto k0 = static_cast<std::int64_t>(base);
  int phase = static_cast<int>(std::lround((time - base) * kPhases));
  const auto& r = residual_[phase];
  // The ideal step starts at the first sample at or after the edge.
  const std::int64_t step_sample = phase == 0 ? k0 : k0 + 1;
  const std::int64_t first = k0 - kHalfWidth + 1;
  for (int j = 0; j < 2 * kHalfWidth; ++j) {
    const std::int64_t k = first + j;
    if (k < out_index_) continue;  // cannot happen while the cursor leads
    resid_ring_[static_cast<std::size_t>(k) & (kRing - 1)] += delta * r[j];
  }
  if (step_sample >= out_index_)
    step_ring_[static_cast<std::size_t>(step_sample) & (kRing - 1)] += delta;
  else
    output_level_ += delta;
}

bool ToneSynth::take_tone(const ToneSource& next_tone, double at, double until) {
  if (!pending_) pending_ = next_tone();
  if (!pending_) {
    if (beeps_.load(std::memory_order_relaxed) > 0) {
      beeps_.fetch_sub(1, std::memory_order_relaxed);
      tone_ = {kBeepFrequency, at, at + kBeepSeconds * rate_, -1, -1};
      active_ = true;
      last_end_machine_ = -1;
      next_edge_ = at;
      return true;
    }
    return false;
  }
  const ToneRequest t = *pending_;
  double begin;
  if (last_end_machine_ >= 0 && std::fabs(t.start - last_end_machine_) < kContiguous && last_end_sample_ >= at) {
    begin = last_end_sample_;
  } else {
    if (!anchored_) {
      // A new run of tones: it sounds `lead_` after now, and the rest of
      // the run keeps the same distance from the program's clock.
      offset_ = at + lead_ * rate_ - t.start * rate_;
      anchored_ = true;
    }
    begin = t.start * rate_ + offset_;
    if (begin < at) {  // late: the program got ahead of the sound
      offset_ += at - begin;
      begin = at;
    }
  }
  if (begin >= until) return false;  // due later; stays pending
  pending_.reset();
  tone_ = {t.frequency, begin, begin + std::max(0.0, t.seconds) * rate_, t.start, t.start + t.seconds};
  active_ = true;
  if (audible(t.frequency, rate_)) {
    const double half = rate_ / (2 * t.frequency);
    next_edge_ = level_ == 0 ? begin : std::max(begin, last_edge_ + half);
  } else if (level_ != 0) {
    add_edge(begin, 0);
  }
  return true;
}

void ToneSynth::advance_to(double until, const ToneSource& next_tone) {
  while (cursor_ < until) {
    if (!active_ && !take_tone(next_tone, cursor_, until)) {
      if (!pending_ && anchored_ && cursor_ - last_end_sample_ > 0.5 * rate_) anchored_ = false;
      cursor_ = until;
      return;
    }
    const double stop = std::min(until, tone_.end);
    if (audible(tone_.frequency, rate_)) {
      const double half = rate_ / (2 * tone_.frequency);
      while (next_edge_ < stop) {
        add_edge(next_edge_, level_ > 0 ? -amplitude_ : amplitude_);
        last_edge_ = next_edge_;
        next_edge_ += half;
      }
    }
    if (tone_.end > until) {
      cursor_ = until;
      return;
    }
    active_ = false;
    cursor_ = tone_.end;
    last_end_machine_ = tone_.end_machine;
    last_end_sample_ = tone_.end;
    if (!pending_) pending_ = next_tone();
    const bool follows = pending_ && last_end_machine_ >= 0 &&
                         std::fabs(pending_->start - last_end_machine_) < kContiguous &&
                         audible(pending_->frequency, rate_);
    if (!follows && level_ != 0) add_edge(tone_.end, 0);
  }
}

void ToneSynth::render(float* out, int frames, const ToneSource& next_tone) {
  // Silence with nothing queued is cheap: an idle machine keeps the host idle.
  if (!active_ && !pending_ && level_ == 0 && output_level_ == 0 && quiet_ > 2 * kHalfWidth &&
      beeps_.load(std::memory_order_relaxed) == 0) {
    pending_ = next_tone();
    if (!pending_) {
      std::fill(out, out + frames, 0.0f);
      out_index_ += frames;
      cursor_ = static_cast<double>(out_index_ + kHalfWidth);
      if (anchored_ && cursor_ - last_end_sample_ > 0.5 * rate_) anchored_ = false;
      return;
    }
  }
  for (int i = 0; i < frames; ++i) {
    advance_to(static_cast<double>(out_index_ + kHalfWidth), next_tone);
    const std::size_t slot = static_cast<std::size_t>(out_index_) & (kRing - 1);
    output_level_ += step_ring_[slot];
    step_ring_[slot] = 0;
    out[i] = output_level_ + resid_ring_[slot];
    quiet_ = out[i] == 0.0f ? quiet_ + 1 : 0;
    resid_ring_[slot] = 0;
    ++out_index_;
  }
  // Rounding must not leave a tiny DC level behind in silence.
  if (!active_ && level_ == 0 && std::fabs(output_level_) < 1e-4f) output_level_ = 0;
}

}  // namespace console::shared
