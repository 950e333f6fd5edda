#pragma once
// The BIOS keyboard: a 15-key type-ahead buffer.
#include <cstdint>
#include <optional>
#include <string>

#include "console/display.h"
#include "console/state.h"

namespace console {

class Machine;

// The BIOS codes the programs test keys by (Key: console/state.h).
namespace keys {
inline constexpr int enter = 13;
inline constexpr int escape = 27;
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int space = 32;
inline constexpr int up = 72;
inline constexpr int down = 80;
inline constexpr int left = 75;
inline constexpr int right = 77;
inline constexpr int alt_f10 = 113;
}  // namespace keys

// Sees each key a program takes, and the first time after it that a read
// finds the buffer empty (the program has done what the key asked): the
// recording and the reader of a session.
class KeyWatch {
 public:
  virtual ~KeyWatch() = default;
  virtual void key_taken(Key key) = 0;
  virtual void settled() = 0;
};

class Keyboard {
 public:
  explicit Keyboard(Machine& machine);

  // Non-waiting read: nothing, one character, or 0 + scan code.
  std::optional<Key> poll() {
    if (ring_->empty() && found_empty(KeyRead::poll))
      return std::nullopt;
    // A key comes back as one word, which the caller's test takes apart
    // more cheaply than an optional returned from afar.
    const std::uint32_t key = take();
    if (!(key & kTaken)) return std::nullopt;
    return Key{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8)};
  }
  // The next `polls` polls at once, when no key waits and the display lets
  // them all find nothing; false changes nothing.
  bool pass_quiet_polls(std::uint32_t polls) { return ring_->empty() && display_->pass_quiet_polls(polls); }
  // Waiting read of one key, without echo.
  Key wait();
  // Waits at most `seconds` for a key; a key that ends the wait is consumed.
  std::optional<Key> wait_for(double seconds);
  // Drops every key typed ahead.
  void flush();
  // Line input with echo at the cursor, ended by Enter (not stored);
  // Backspace edits; at most `max_chars` characters (255 at most). The
  // cursor goes to the next line afterwards when `line_end` is set.
  std::string input_line(std::size_t max_chars = 255, bool line_end = true);

  // Puts a key into the buffer as the keyboard hardware does: a full buffer
  // drops it and beeps. Returns false when dropped.
  bool push(Key key);
  bool empty() const;

  // Up to two watches (not owned), for as long as the machine runs.
  void watch(KeyWatch* watch);

 private:
  friend class Machine;
  // The machine hands over its state and its display once it has them.
  void bind(MachineState* state) { ring_ = &state->keys; }
  void bind(Display* display) { display_ = display; }
  std::optional<Key> pop();
  bool found_empty(KeyRead read) {
    if (unsettled_) [[unlikely]] settle();
    return display_->keyboard_empty(read);
  }
  void settle();
  KeyWatch* watches_[2] = {nullptr, nullptr};
  bool unsettled_ = false;  // a watch waits for the read after a key
  // Code | scan << 8 | kTaken, or 0 when the buffer is empty.
  static constexpr std::uint32_t kTaken = 1u << 16;
  std::uint32_t take();
  Machine& machine_;
  KeyRing* ring_ = nullptr;
  Display* display_ = nullptr;
};

}  // namespace console
