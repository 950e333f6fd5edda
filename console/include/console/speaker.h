#pragma once
// The PC speaker: tones, music strings and the beep. The program goes on
// when the sound is done; every tone reaches the sound log.
#include <string>
#include <string_view>
#include <vector>

namespace console {

class Machine;

inline constexpr double kTicksPerSecond = 18.2;
inline constexpr double kSilentFrequency = 32767;

class Speaker {
 public:
  explicit Speaker(Machine& machine);

  // A tone of `frequency` Hz (32767 is silent) for `ticks` of 1/18.2 s.
  void tone(double frequency, double ticks);
  // A music string: T O L P N < > notes A-G with # + -, lengths, dots and
  // the MF MB MN ML MS prefixes. The music state carries over between calls.
  // A malformed string fails with illegal function call.
  void play(std::string_view music);
  void beep();

 private:
  // Appends the tone to the sound log file, whatever the display.
  void log_tone(double frequency, double ticks);
  Machine& machine_;
};

// One sound of a music string, for the parser's users and tests.
struct MusicTone {
  double frequency;  // 0 for a rest
  double seconds;
};

struct MusicState;
// The sounds of a music string; updates the music state. A malformed string
// throws Failure(illegal function call).
std::vector<MusicTone> parse_music(std::string_view music, MusicState& state);
// Frequency of note number n (1-84, octave 0 C = 1; octave 3 starts at
// middle C and holds A = 440 Hz).
double note_frequency(int note);
// A line of the sound log: "frequency ticks", whole numbers without decimals.
std::string tone_log_line(double frequency, double ticks);

}  // namespace console
