// The speaker's synthesiser: pitch, exact lengths, joins, silence, aliasing.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <deque>
#include <vector>

#include "shared/tone_synth.h"

namespace {

using console::shared::ToneRequest;
using console::shared::ToneSynth;

constexpr double kRate = 48000;

std::vector<float> play(std::deque<ToneRequest> tones, double seconds) {
  ToneSynth synth(kRate, 0.0);
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < out.size(); i += 256) {
    const int n = static_cast<int>(std::min<std::size_t>(256, out.size() - i));
    synth.render(out.data() + i, n, [&]() -> std::optional<ToneRequest> {
      if (tones.empty()) return std::nullopt;
      ToneRequest t = tones.front();
      tones.pop_front();
      return t;
    });
  }
  return out;
}

// Rising crossings with hysteresis: the ringing of an edge is not a period.
int rising_crossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
  int n = 0;
  bool low = false;
  for (std::size_t i = from; i < to; ++i) {
    if (s[i] < -0.1f) low = true;
    if (low && s[i] > 0.1f) {
      ++n;
      low = false;
    }
  }
  return n;
}

// First and last sample louder than a small threshold.
std::pair<std::size_t, std::size_t> sounding(const std::vector<float>& s) {
  std::size_t first = s.size(), last = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (std::fabs(s[i]) > 0.05f) {
      first = std::min(first, i);
      last = i;
    }
  return {first, last};
}

double magnitude_at(const std::vector<float>& s, std::size_t from, std::size_t n, double freq) {
  std::complex<double> acc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1));  // Hann
    acc += w * s[from + i] * std::polar(1.0, -2 * M_PI * freq * static_cast<double>(i) / kRate);
  }
  return std::abs(acc);
}

TEST(SynthTest, PitchIsTheToneFrequency) {
  for (double f : {37.0, 294.0, 441.0, 1178.0, 4196.0}) {
    const auto s = play({{f, 1.0, 0.0}}, 1.2);
    const auto [first, last] = sounding(s);
    const int crossings = rising_crossings(s, first, last);
    EXPECT_NEAR(crossings, f, 1.5) << f;
  }
}

TEST(SynthTest, EachToneLastsExactlyItsLength) {
  // Two tones joined, then a rest, then one more: 0.25 + 0.5 s, 0.2 s, 0.3 s.
  const auto s = play({{440, 0.25, 0.0}, {660, 0.5, 0.25}, {32767, 0.2, 0.75}, {550, 0.3, 0.95}}, 1.5);
  const auto [first, last] = sounding(s);
  EXPECT_LT(first, 24u);  // no lead in this synth
  // The first run ends at 0.75 s, the last tone runs 0.95 - 1.25 s.
  std::size_t end_of_run = first;
  while (end_of_run < s.size() && !(std::fabs(s[end_of_run]) < 0.05f && std::fabs(s[end_of_run + 100]) < 0.05f &&
                                     std::fabs(s[end_of_run + 1000]) < 0.05f))
    ++end_of_run;
  EXPECT_NEAR(static_cast<double>(end_of_run) / kRate, 0.75, 0.0015);
  EXPECT_NEAR(static_cast<double>(last) / kRate, 1.25, 0.0015);
  // The rest is silent.
  for (std::size_t i = static_cast<std::size_t>(0.76 * kRate); i < static_cast<std::size_t>(0.94 * kRate); ++i)
    ASSERT_EQ(s[i], 0.0f) << i;
}

TEST(SynthTest, JoinedTonesHaveNoGapAndNoOvershoot) {
  const auto s = play({{440, 0.1, 0.0}, {440, 0.1, 0.1}, {523, 0.1, 0.2}}, 0.4);
  const auto [first, last] = sounding(s);
  std::size_t quiet = 0, longest_quiet = 0;
  float peak = 0;
  for (std::size_t i = first; i <= last; ++i) {
    quiet = std::fabs(s[i]) < 0.05f ? quiet + 1 : 0;
    longest_quiet = std::max(longest_quiet, quiet);
    peak = std::max(peak, std::fabs(s[i]));
  }
  EXPECT_LT(longest_quiet, 4u);  // only the zero crossings of the edges
  EXPECT_LT(peak, 0.25f * 1.2f);  // band-limited edges ring a little, never more
}

TEST(SynthTest, NoDirectCurrent) {
  const auto s = play({{300, 1.0, 0.0}}, 1.0);
  double sum = 0;
  for (std::size_t i = 4800; i < 4800 + 48000 / 300 * 200; ++i) sum += s[i];
  EXPECT_NEAR(sum / (48000 / 300 * 200), 0.0, 1e-3);
}

TEST(SynthTest, SilentFrequencyAndEmptyRingAreSilence) {
  const auto s = play({{32767, 0.5, 0.0}}, 0.6);
  for (float v : s) ASSERT_EQ(v, 0.0f);
  const auto none = play({}, 0.1);
  for (float v : none) ASSERT_EQ(v, 0.0f);
}

TEST(SynthTest, HighTonesDoNotAlias) {
  // A naive 7 kHz square puts its 7th harmonic (49 kHz) at 1 kHz; the
  // band-limited one keeps it far below the fundamental.
  const auto s = play({{7000, 0.5, 0.0}}, 0.5);
  const std::size_t from = 2400, n = 16384;
  const double fundamental = magnitude_at(s, from, n, 7000);
  const double alias = magnitude_at(s, from, n, 1000);
  EXPECT_GT(fundamental, 0);
  EXPECT_LT(20 * std::log10(alias / fundamental), -50.0);
}

TEST(SynthTest, ScheduledToneWaitsForItsStart) {
  // A tone that starts 0.3 s after the first run is heard 0.3 s later.
  ToneSynth synth(kRate, 0.0);
  std::vector<float> out(256 * 188);
  std::deque<ToneRequest> tones{{440, 0.1, 0.0}, {440, 0.1, 0.4}};
  auto source = [&]() -> std::optional<ToneRequest> {
    if (tones.empty()) return std::nullopt;
    auto t = tones.front();
    tones.pop_front();
    return t;
  };
  for (std::size_t i = 0; i < out.size(); i += 256) synth.render(out.data() + i, 256, source);
  const auto quiet = [&](double a, double b) {
    for (auto i = static_cast<std::size_t>(a * kRate); i < static_cast<std::size_t>(b * kRate); ++i)
      if (out[i] != 0.0f) return false;
    return true;
  };
  EXPECT_TRUE(quiet(0.102, 0.398));
  EXPECT_FALSE(quiet(0.40, 0.45));
}

TEST(SynthTest, BeepSoundsWhenIdle) {
  ToneSynth synth(kRate, 0.0);
  synth.beep();
  std::vector<float> out(4800);
  synth.render(out.data(), 4800, [] { return std::optional<ToneRequest>{}; });
  EXPECT_NEAR(rising_crossings(out, 0, out.size()), 48, 2);  // 800 Hz for 60 ms
}

}  // namespace
