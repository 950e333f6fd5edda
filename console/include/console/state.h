#pragma once
// The machine state as the adapter, the BIOS and the speaker held it. One
// plain block of memory: tr5 keeps it in a shared region so that the screen,
// the keyboard buffer and the clock outlive each program of the disk.
#include <atomic>
#include <cstdint>
#include <optional>

namespace console {

enum class VideoMode : std::uint8_t { text80 = 0, text40 = 1, graphics = 2 };

inline constexpr int kTextRows = 25;
inline constexpr int kMaxColumns = 80;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr int kGraphicsBytes = 16384;
inline constexpr int kGraphicsColumns = 40;
inline constexpr int kKeyBufferSize = 15;

struct Cell {
  std::uint8_t ch;
  std::uint8_t attr;  // bit 7 blink, bits 4-6 background, bits 0-3 foreground
};

// One key as the BIOS stores it: a character code, or code 0 with a scan
// code (72 up, 80 down, 75 left, 77 right, 113 Alt+F10, 59-68 F1-F10).
struct Key {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;

  bool extended() const { return code == 0; }
  bool is(char c) const { return code == static_cast<std::uint8_t>(c); }
  bool is_extended(int scan_code) const { return code == 0 && scan == scan_code; }
};

// The BIOS type-ahead buffer: a ring of 16 slots holding at most 15 keys,
// on free-running counters (the slot is the counter modulo 16). One
// producer (a monitor, the key script) and one consumer (the program),
// possibly in different processes; whoever waits for a key sleeps on
// `arrivals`.
struct KeyRing {
  std::atomic<std::uint32_t> head;  // next slot to read
  std::atomic<std::uint32_t> tail;  // next slot to write
  Key slots[kKeyBufferSize + 1];
  std::atomic<std::uint32_t> arrivals;  // bumped by every push and wake

  bool empty() const { return head.load(std::memory_order_acquire) == tail.load(std::memory_order_acquire); }
  // Puts a key in and wakes the waiters; false when 15 are held already
  // (the key is dropped).
  bool push(Key key);
  std::optional<Key> pop();
  // Drops every key held.
  void clear();
  // Wakes the waiters without a key, to see a change (the power switch).
  // Safe in a signal handler.
  void wake();
};

// Persistent state of the music statement (tempo, length, octave, style).
struct MusicState {
  std::uint16_t tempo;   // quarter notes per minute
  std::uint8_t length;   // 1/length of a whole note
  std::uint8_t octave;   // 0-6
  std::uint8_t style;    // 0 normal (7/8), 1 legato, 2 staccato (3/4)
  std::uint8_t background;  // MB given: accepted, played in the foreground
};

// Progress of the headless display, kept here so that a key script runs on
// across the programs of one tr5 cycle.
struct HeadlessProgress {
  double virtual_seconds;      // since the machine started
  double wait_until;           // end of a running "wait" step, or -1
  double last_key_at;          // virtual time of the last key delivered
  std::uint32_t next_step;     // index of the next script step
  std::uint32_t next_char;     // inside a "keys" step
  std::uint32_t in_keys_step;  // 1 while a "keys" step still has characters
  std::uint32_t exhausted;     // 1 once the script is used up
  std::uint64_t scheduled_done;  // bit i: scheduled snapshot i written
};

// What a session's recording, replay and reader keep across the programs of
// one tr5 cycle.
struct SessionProgress {
  // Recording: the keyboard was found empty since the last key taken, first
  // at `idle_since` (machine seconds): a replay's "wait" starts there.
  std::uint8_t idle_seen;
  std::uint8_t record_failed;  // a line could not be written: nothing is put in place
  double idle_since;
  // A key script plays on a realtime display (kReplaying): the user's keys
  // are ignored, but two Esc in a row stop it (the monitor counts them).
  std::atomic<std::uint32_t> replaying;
  std::uint32_t escapes;
  // The reader: the screen as last said, the text screen or the characters
  // printed on the graphics screen.
  std::uint8_t spoken_valid;
  VideoMode spoken_mode;
  std::uint8_t spoken_columns;
  Cell spoken[kTextRows][kMaxColumns];
  char said[8192];  // what was said then, UTF-8, each row ended by '\n'
};

struct MachineState {
  std::uint32_t magic;
  std::uint32_t layout_version;
  std::uint32_t size;   // sizeof(MachineState) where it was made
  std::int32_t owner;   // the process that shares it (tr5), 0 when not shared

  // Adapter
  VideoMode mode;
  std::uint8_t columns;        // 80 or 40 in text modes, 40 in graphics
  std::uint8_t foreground;     // 0-31 (16-31 blink)
  std::uint8_t background;     // 0-15, shown by its low three bits
  std::uint8_t border;         // 0-15
  std::uint8_t graphics_background;  // colour shown for pixel value 0
  std::uint8_t palette;        // 1: cyan, magenta, white; 0: green, red, brown
  std::uint8_t graphics_text_colour;  // pixel value of printed text, 3
  std::int16_t cursor_row;     // 1-25
  std::int16_t cursor_col;     // 1-columns; columns + 1 while a wrap is pending
  std::uint8_t cursor_visible;
  std::uint8_t cursor_start;   // scan lines of the cursor shape
  std::uint8_t cursor_end;
  std::uint8_t glyphs_pending;  // some printed cells wait for their pixels
  Cell text[kTextRows][kMaxColumns];
  std::uint8_t graphics[kGraphicsBytes];
  Cell graphics_text[kTextRows][kGraphicsColumns];  // characters last printed
  // What each cell's pixels show of the character printed there: lost,
  // drawn, or pending until someone looks (the console's glyph states).
  std::uint8_t glyph_intact[kTextRows][kGraphicsColumns];
  std::atomic<std::uint32_t> screen_version;  // bumped on every change
  // Bumped whenever the characters printed in graphics mode change other
  // than by a print that remembers what it printed.
  std::uint32_t graphics_text_epoch;

  // BIOS data area
  std::uint16_t equipment;     // bits 4-5: initial video mode (11 = monochrome)
  std::uint16_t memory_kb;

  KeyRing keys;
  MusicState music;
  std::uint64_t random_state;
  double sound_busy_until;     // machine seconds when the queued tones end

  // Real clock: the machine's start on the host's monotonic clock, and the
  // time of day then.
  double host_start_monotonic;
  double start_time_of_day;

  HeadlessProgress headless;
  SessionProgress session;

  // Shown in the window's title bar.
  char program_name[32];
  std::atomic<std::uint32_t> power_off;  // see switch_off
  std::atomic<std::uint32_t> sound_sequence;
  // Tones for a display that plays them: a ring of (frequency, seconds).
  struct Tone {
    double frequency;
    double seconds;
    double start;  // machine seconds
  } tones[64];
  std::atomic<std::uint32_t> tone_head;
  std::atomic<std::uint32_t> tone_tail;

  // The display was closed, or a signal came: the program halts at its
  // next wait or keyboard read. Safe in a signal handler.
  void switch_off();
  bool switched_off() const { return power_off.load(std::memory_order_acquire) != 0; }
};

// SessionProgress::replaying
inline constexpr std::uint32_t kNoReplay = 0, kReplaying = 1, kReplayOver = 2;

inline constexpr std::uint32_t kStateMagic = 0x54523535;  // "TR55"
inline constexpr std::uint32_t kStateLayout = 3;

// Whether a key the user typed goes to the buffer: not while a key script
// plays on a realtime display, where two Esc in a row end the replay and
// hand the keyboard back.
bool user_key_passes(MachineState& state, Key key);

// Puts a freshly reset machine into `state` (constructed in place).
void reset_state(MachineState& state, std::uint16_t memory_kb, bool mono_adapter);

}  // namespace console
