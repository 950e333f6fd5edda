// The speaker for the page's sound: the window's own tone synthesis in a
// small module of its own, which the page's audio worklet runs on the audio
// thread (tr5-tone.js), so a busy program never makes the sound stutter.
#include <emscripten.h>

#include <deque>
#include <memory>

#include "shared/tone_synth.h"

namespace {

struct ToneModule {
  std::unique_ptr<console::shared::ToneSynth> synth;
  std::deque<console::shared::ToneRequest> queue;
  float block[128] = {};
};

ToneModule& tones() {
  static ToneModule module;
  return module;
}

}  // namespace

extern "C" {

// `lead`: how far behind the machine's clock the sound runs (seconds).
EMSCRIPTEN_KEEPALIVE void tone_start(double rate, double lead) {
  tones().synth = std::make_unique<console::shared::ToneSynth>(rate, lead);
  tones().queue.clear();
}

EMSCRIPTEN_KEEPALIVE void tone_add(double frequency, double seconds, double start) {
  tones().queue.push_back({frequency, seconds, start});
}

EMSCRIPTEN_KEEPALIVE void tone_beep() {
  if (tones().synth) tones().synth->beep();
}

// The next `frames` samples (at most 128), or null before tone_start.
EMSCRIPTEN_KEEPALIVE const float* tone_render(int frames) {
  ToneModule& t = tones();
  if (!t.synth || frames < 0 || frames > 128) return nullptr;
  t.synth->render(t.block, frames, [&t]() -> std::optional<console::shared::ToneRequest> {
    if (t.queue.empty()) return std::nullopt;
    const auto tone = t.queue.front();
    t.queue.pop_front();
    return tone;
  });
  return t.block;
}

}  // extern "C"
