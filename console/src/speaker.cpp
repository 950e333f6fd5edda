/*
 * Parses music strings into tones and sends tones to the machine's display, which sounds them and
 * does the waiting. parse_music takes one command letter at a time from a MusicReader; a command
 * either changes the MusicState or appends MusicTone entries, where frequency 0 stands for
 * silence. play passes in the state kept by the machine, so tempo, octave, length and style carry
 * over from one string to the next. A bad string is thrown as a Failure, which play hands to the
 * machine's own fail. Tones go to the sound log, when one is set, just before they sound.
 */
#include "console/speaker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "console/machine.h"

namespace console {
namespace {

[[noreturn]] void bad_music(std::string_view why) { throw Failure(error::illegal_function_call, std::string(why)); }

struct MusicReader {
  std::string_view text;
  std::size_t pos = 0;

  void skip_blanks() {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == ';')) ++pos;
  }
  bool at_end() {
    skip_blanks();
    return pos >= text.size();
  }
  // Does not check for the end of the text: call it only after at_end() gave false or pos was
  // tested. Letters come back in upper case, so "c" and "C" are the same command.
  char next() { return static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos++]))); }
  bool peek_is(char c) {
    return pos < text.size() && std::toupper(static_cast<unsigned char>(text[pos])) == c;
  }
  // An optional decimal number; -1 when none.
  long number() {
    // Blanks may stand before a number but not before a sharp or flat: "C 8" is a note of length
    // 8, while "C #" fails on the "#" as an unknown command.
    skip_blanks();
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return -1;
    long v = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      v = v * 10 + (text[pos++] - '0');
      // Tested after each digit, so v stays below 1000010 and a long run of digits cannot
      // overflow.
      if (v > 100000) bad_music("number too large");
    }
    return v;
  }
  // A missing number arrives as -1, which is below each lower limit passed here, so the range test
  // refuses it too.
  long required_number(long lo, long hi) {
    long v = number();
    if (v < lo || v > hi) bad_music("number out of range");
    return v;
  }
  int dots() {
    int n = 0;
    while (pos < text.size() && text[pos] == '.') {
      ++pos;
      ++n;
    }
    return n;
  }
};

// 60 / tempo is a quarter note, four of them a whole one. Tempo 120 and length 4 give 0.5 s. Each
// dot multiplies by 1.5 again: 0.75 s with one dot, 1.125 s with two.
double length_seconds(const MusicState& state, long length, int dots) {
  double s = (60.0 / state.tempo) * 4.0 / static_cast<double>(length);
  for (int i = 0; i < dots; ++i) s *= 1.5;
  return s;
}

// Splits the time into sound and a closing silence that add up to `seconds`, so the style never
// shifts the notes that follow. A 0.5 s note sounds for 0.4375 s in style 0, 0.375 s in style 2
// and the full 0.5 s in style 1.
void add_note(std::vector<MusicTone>& out, const MusicState& state, double frequency, double seconds) {
  double on = seconds;
  if (state.style == 0) on = seconds * 7.0 / 8.0;
  if (state.style == 2) on = seconds * 3.0 / 4.0;
  out.push_back({frequency, on});
  if (on < seconds) out.push_back({0, seconds - on});
}

std::string format_ticks(double ticks) {
  char buf[32];
  if (ticks == std::floor(ticks) && ticks < 1e9) {
    std::snprintf(buf, sizeof buf, "%.0f", ticks);
  } else {
    std::snprintf(buf, sizeof buf, "%.4f", ticks);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  }
  return buf;
}

}  // namespace

// Note 46 is 440 Hz and 12 notes double the frequency, so note 34 is 220 Hz.
double note_frequency(int note) { return 440.0 * std::pow(2.0, (note - 46) / 12.0); }

namespace {

// T, L, O, < and >: what the notes after them are played with. False for
// any other command.
bool set_music_state(char c, MusicReader& r, MusicState& state) {
  switch (c) {
    case 'T': state.tempo = static_cast<std::uint16_t>(r.required_number(32, 255)); return true;
    case 'L': state.length = static_cast<std::uint8_t>(r.required_number(1, 64)); return true;
    case 'O': state.octave = static_cast<std::uint8_t>(r.required_number(0, 6)); return true;
    // Unlike O with a number out of range, a step past octave 0 or 6 is ignored, not an error.
    case '<':
      if (state.octave > 0) --state.octave;
      return true;
    case '>':
      if (state.octave < 6) ++state.octave;
      return true;
    default: return false;
  }
}

// M and its letter: the style of the notes (normal, legato, staccato) or
// the background switch.
void set_music_style(MusicReader& r, MusicState& state) {
  if (r.pos >= r.text.size()) bad_music("M without a letter");
  switch (r.next()) {
    case 'N': state.style = 0; break;
    case 'L': state.style = 1; break;
    case 'S': state.style = 2; break;
    case 'B': state.background = 1; break;
    case 'F': state.background = 0; break;
    default: bad_music("unknown M command");
  }
}

// P and its length: a pause.
void add_pause(MusicReader& r, const MusicState& state, std::vector<MusicTone>& out) {
  const long n = r.required_number(1, 64);
  const int d = r.dots();
  out.push_back({0, length_seconds(state, n, d)});
}

// N and its number: note 1-84 in the current length, 0 a pause.
void add_numbered_note(MusicReader& r, const MusicState& state, std::vector<MusicTone>& out) {
  const long n = r.required_number(0, 84);
  const int d = r.dots();
  const double secs = length_seconds(state, state.length, d);
  if (n == 0)
    out.push_back({0, secs});
  else
    add_note(out, state, note_frequency(static_cast<int>(n)), secs);
}

// A to G, a sharp (# or +) or flat (-), a length and dots: a note of the
// current octave.
void add_letter_note(char letter, MusicReader& r, const MusicState& state, std::vector<MusicTone>& out) {
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int semitone = kSemitone[letter - 'A'];
  if (r.peek_is('#') || r.peek_is('+')) {
    ++r.pos;
    ++semitone;
  } else if (r.peek_is('-')) {
    ++r.pos;
    --semitone;
  }
  // -1 means no number was given and takes the length set by L; a written 0 is refused below.
  long length = r.number();
  if (length == -1) length = state.length;
  if (length < 1 || length > 64) bad_music("note length out of range");
  const int d = r.dots();
  // Note 1 is the C of octave 0, so A in octave 3 is 3 * 12 + 9 + 1 = 46. C flat in octave 0 would
  // be 0 and is raised to 1; B sharp in octave 6 is exactly 85.
  const int note = std::clamp(state.octave * 12 + semitone + 1, 1, 85);
  add_note(out, state, note_frequency(note), length_seconds(state, length, d));
}

}  // namespace

// State changes made before a bad command stay in `state`, though the tones read so far are lost
// with the exception.
std::vector<MusicTone> parse_music(std::string_view music, MusicState& state) {
  std::vector<MusicTone> out;
  MusicReader r{music};
  while (!r.at_end()) {
    const char c = r.next();
    if (set_music_state(c, r, state)) continue;
    if (c == 'P')
      add_pause(r, state, out);
    else if (c == 'N')
      add_numbered_note(r, state, out);
    else if (c == 'M')
      set_music_style(r, state);
    else if (c >= 'A' && c <= 'G')
      add_letter_note(c, r, state, out);
    else
      bad_music(std::string("unknown command ") + c);
  }
  return out;
}

Speaker::Speaker(Machine& machine) : machine_(machine) {}

void Speaker::tone(double frequency, double ticks) {
  // Written as negated ranges so that a NaN, which fails every comparison, is refused as well.
  if (!(frequency >= 37 && frequency <= 32767) || !(ticks >= 0 && ticks <= 65535))
    machine_.fail(error::illegal_function_call, "sound");
  if (ticks == 0) return;
  machine_.screen().flush_glyphs();
  log_tone(frequency, ticks);
  const double seconds = ticks / kTicksPerSecond;
  machine_.display().sound(frequency, seconds);
  machine_.display().wait(machine_.display().now() + seconds, false);
}

void Speaker::play(std::string_view music) {
  std::vector<MusicTone> tones;
  try {
    // The whole string is read before the first tone, so a mistake near its end means nothing is
    // played.
    tones = parse_music(music, machine_.state().music);
  } catch (const Failure& f) {
    machine_.fail(f.code(), "music");
  }
  machine_.screen().flush_glyphs();
  for (const MusicTone& t : tones) {
    const double ticks = t.seconds * kTicksPerSecond;
    // The lowest notes fall under the 37 Hz limit: note 1 is about 32.7 Hz and is played at 37.
    const double f = t.frequency <= 0 ? kSilentFrequency : std::clamp(t.frequency, 37.0, 32767.0);
    log_tone(f, ticks);
    machine_.display().sound(f, t.seconds);
    machine_.display().wait(machine_.display().now() + t.seconds, false);
  }
}

void Speaker::beep() {
  log_tone(800, 0.25 * kTicksPerSecond);
  machine_.display().sound(800, 0.25);
  machine_.display().wait(machine_.display().now() + 0.25, false);
}

void Speaker::log_tone(double frequency, double ticks) {
  const std::string& file = machine_.settings().sound_log;
  if (file.empty()) return;
  if (std::FILE* f = std::fopen(file.c_str(), "a")) {
    std::fprintf(f, "%s\n", tone_log_line(frequency, ticks).c_str());
    std::fclose(f);
  }
}

std::string tone_log_line(double frequency, double ticks) {
  return format_ticks(std::round(frequency * 1000) / 1000) + " " + format_ticks(ticks);
}

}  // namespace console
