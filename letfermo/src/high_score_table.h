#pragma once
// The ten best results and their file text, without screen or disk.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/disk.h"

namespace letfermo {

inline constexpr int kPlaces = 10;
inline constexpr std::size_t kMaxNameLength = 25;
inline constexpr const char* kHighScoreFile = "LETFERMO.RES";

struct HighScoreEntry {
  std::string name;  // as typed, UTF-8
  float points = 0;  // a whole number
  int level = 0;     // speed level 0-9
};

struct HighScoreTable {
  std::array<HighScoreEntry, kPlaces> places{};  // best first
};

// The index of the place a score earns: the first with fewer points, so a
// tie goes below. Nothing when no place has fewer points.
std::optional<int> place_for(const HighScoreTable& table, float score);

// Puts an entry at a place; the places below move down, the last drops out.
void insert_entry(HighScoreTable& table, int place, HighScoreEntry entry);

// Whether a name may go in the table: not too long, and no comma, which
// would break the file's items.
bool acceptable_name(const std::string& name);
// The name without blanks at either end.
std::string trim_blanks(const std::string& text);

// The 30 lines of the file: name, points and level in print form per place.
std::vector<std::string> high_score_lines(const HighScoreTable& table);

// Reads the places in order; a file that ends early leaves the remaining
// places empty, a name longer than the field is cut to it, and a number line
// that makes no sense reads as 0.
HighScoreTable parse_high_scores(console::InputFile& file);

}  // namespace letfermo
