// What the page's script calls: the tr5_page_* functions, over the page's
// one monitor (page_monitor.h).
#include <emscripten.h>

#include <string>
#include <string_view>

#include "page_monitor.h"
#include "shared/tone_ring.h"
#include "shared/typed_keys.h"
#include "console/snapshot.h"
#include "web_keys.h"

static_assert(sizeof(console::shared::Rect) == 4 * sizeof(int), "the page reads rectangles as four ints");

using console::web::page_monitor;

extern "C" {

// A key by its name (KeyboardEvent.key): 0 not a key of the machine, 1 put
// in the buffer, 2 dropped on a full buffer (the page beeps), 3 full screen.
EMSCRIPTEN_KEEPALIVE int tr5_page_named_key(const char* name, int modifiers) {
  if (console::web::command_from_name(name, modifiers) == console::web::PageCommand::fullscreen) return 3;
  const auto key = console::web::key_from_name(name, modifiers);
  if (!key) return 0;
  return page_monitor().key(*key) ? 1 : 2;
}

// Typed text (UTF-8): 0 nothing the machine types, 1 put in the buffer, 2
// some of it dropped on a full buffer.
EMSCRIPTEN_KEEPALIVE int tr5_page_text(const char* utf8) {
  const auto keys = console::shared::keys_from_utf8(utf8);
  if (keys.empty()) return 0;
  bool dropped = false;
  for (const console::Key& k : keys) dropped |= !page_monitor().key(k);
  return dropped ? 2 : 1;
}

// Paints; the rectangles changed are at tr5_page_rects(), four ints each.
EMSCRIPTEN_KEEPALIVE int tr5_page_paint(int width, int height, double seconds) {
  return static_cast<int>(page_monitor().paint(width, height, seconds).size());
}
EMSCRIPTEN_KEEPALIVE const void* tr5_page_rects() { return page_monitor().rects().data(); }
EMSCRIPTEN_KEEPALIVE const void* tr5_page_pixels() { return page_monitor().pixels(); }
EMSCRIPTEN_KEEPALIVE int tr5_page_ms_to_change(double seconds) { return page_monitor().ms_to_next_change(seconds); }
// The program that runs now, as the window's title names it.
EMSCRIPTEN_KEEPALIVE const char* tr5_page_program() {
  auto* state = page_monitor().state();
  return state ? state->program_name : "";
}
// Whether a paint would draw anything but a blink: an idle page asks for no frames.
EMSCRIPTEN_KEEPALIVE int tr5_page_changed() { return page_monitor().changed() ? 1 : 0; }

// The next tone the speaker queued: 1 and frequency, seconds and start
// (machine seconds) in `out`, or 0.
EMSCRIPTEN_KEEPALIVE int tr5_page_next_tone(double* out) {
  auto* state = page_monitor().state();
  if (!state) return 0;
  const auto tone = console::shared::pop_tone(*state);
  if (!tone) return 0;
  out[0] = tone->frequency;
  out[1] = tone->seconds;
  out[2] = tone->start;
  return 1;
}

// The screen shown now, as the JSON of a snapshot (for tests and for a
// look from the browser's console), or null before the machine runs.
EMSCRIPTEN_KEEPALIVE const char* tr5_page_screen() {
  static std::string json;
  auto* state = page_monitor().state();
  if (!state) return nullptr;
  json = console::snapshot_json(console::take_snapshot(*state, "screen", 0));
  return json.c_str();
}

// The screen as a native snapshot's PNG holds it: 640 x 400 RGB bytes, or
// null before the machine runs.
EMSCRIPTEN_KEEPALIVE const unsigned char* tr5_page_picture() {
  static std::vector<unsigned char> rgb;
  auto* state = page_monitor().state();
  if (!state) return nullptr;
  int width = 0, height = 0;
  rgb = console::render_rgb(*state, width, height);
  return rgb.data();
}

// How many times the screen has changed, for a look that costs nothing.
EMSCRIPTEN_KEEPALIVE unsigned tr5_page_screen_version() {
  auto* state = page_monitor().state();
  return state ? state->screen_version.load(std::memory_order_acquire) : 0;
}

// The characters shown, one row a line (UTF-8), for the page's live region.
EMSCRIPTEN_KEEPALIVE const char* tr5_page_shown_text() {
  static std::string text;
  auto* state = page_monitor().state();
  if (!state) return "";
  const console::Snapshot snap = console::take_snapshot(*state, "text", 0);
  text.clear();
  for (const std::string& row : snap.text) text += row + "\n";
  return text.c_str();
}

}  // extern "C"
