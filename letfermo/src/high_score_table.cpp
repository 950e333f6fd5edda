#include "high_score_table.h"

#include <algorithm>
#include <cmath>

#include "console/cp437.h"
#include "console/numbers.h"

namespace letfermo {

std::optional<int> place_for(const HighScoreTable& table, float score) {
  for (int i = 0; i < kPlaces; ++i) {
    if (table.places[i].points < score) return i;
  }
  return std::nullopt;
}

void insert_entry(HighScoreTable& table, int place, HighScoreEntry entry) {
  for (int i = kPlaces - 1; i > place; --i) table.places[i] = std::move(table.places[i - 1]);
  table.places[place] = std::move(entry);
}

bool acceptable_name(const std::string& name) {
  return console::text_length(name) <= kMaxNameLength && name.find(',') == std::string::npos;
}

std::string trim_blanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::vector<std::string> high_score_lines(const HighScoreTable& table) {
  std::vector<std::string> lines;
  for (const HighScoreEntry& e : table.places) {
    lines.push_back(e.name);
    lines.push_back(console::print_single(e.points));
    lines.push_back(console::print_single(static_cast<float>(e.level)));
  }
  return lines;
}

namespace {

// Seven digits: the most the print form writes as digits and the table
// page's column holds.
constexpr double kMostPoints = 9999999;

// A number line of the file: its leading number; nonsense (negative, not
// finite, beyond seven digits, a level outside 0-9) reads as 0 so the table
// stays usable.
float read_points(console::InputFile& file) {
  const double v = std::floor(console::value_of(file.read_line()));
  return std::isfinite(v) && v >= 0 && v <= kMostPoints ? static_cast<float>(v) : 0.0f;
}

int read_level(console::InputFile& file) {
  const double v = console::value_of(file.read_line());
  return v >= 0 && v <= 9 ? static_cast<int>(v) : 0;
}

}  // namespace

HighScoreTable parse_high_scores(console::InputFile& file) {
  // Read line by line, so a damaged or empty number line cannot pull the
  // following places out of step.
  HighScoreTable table;
  for (HighScoreEntry& e : table.places) {
    if (file.at_end()) break;
    e.name = console::text_left(file.read_line(), kMaxNameLength);
    if (file.at_end()) break;
    e.points = read_points(file);
    if (file.at_end()) break;
    e.level = read_level(file);
  }
  // A damaged file may not be in order; ranking relies on it.
  std::stable_sort(table.places.begin(), table.places.end(),
                   [](const HighScoreEntry& a, const HighScoreEntry& b) { return a.points > b.points; });
  return table;
}

}  // namespace letfermo
