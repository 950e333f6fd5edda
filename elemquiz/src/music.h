#pragma once
// The tunes: the wrong-answer music string and one tune per level passed.
#include <array>
#include <span>
#include <string_view>

namespace console {
class Machine;
}

namespace elemquiz {

// Two music strings, always played joined as one.
inline constexpr std::string_view wrong_answer_tune =
    "T180 O2 P2 P8 L8 GGG L2 E-"
    "P24 P8 L8 FFF L2 D";

// Tones in hertz of the note numbers 0-88; 0-6 are rests (32767, inaudible).
using NoteTable = std::array<int, 89>;
NoteTable build_note_table();

// A note number and its length in clock ticks; ended by (-1, -1).
struct TunePair {
  int note;
  int ticks;
};
using LevelTune = std::span<const TunePair>;
LevelTune level_tune(int level);

void play_level_tune(console::Machine& m, const NoteTable& notes, int level);
void play_wrong_answer_tune(console::Machine& m);

}  // namespace elemquiz
