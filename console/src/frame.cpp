/*
 * Builds the rows of text frames as UTF-8 strings, in single or double lines. Widths count the
 * columns between the two outer characters, so a row is width + 2 columns wide. The frame
 * functions pick corners and junctions by line style and let edge fill the space between them.
 */
#include "console/frame.h"

#include "console/cp437.h"

namespace console {

namespace {

bool doubled(FrameLine line) { return line == FrameLine::doubled; }

struct Corners {
  std::string_view top_left, top_right, bottom_left, bottom_right;
};

Corners corners(FrameLine line) {
  if (doubled(line)) return {"╔", "╗", "╚", "╝"};
  return {"┌", "┐", "└", "┘"};
}

// Where a horizontal line of `across` meets a vertical one of `along`.
std::string_view tee_down(FrameLine across, FrameLine along) {
  // A junction depends on both styles: a doubled horizontal over a single vertical gives "╤", the
  // reverse "╥".
  return doubled(across) ? (doubled(along) ? "╦" : "╤") : (doubled(along) ? "╥" : "┬");
}
std::string_view tee_up(FrameLine across, FrameLine along) {
  return doubled(across) ? (doubled(along) ? "╩" : "╧") : (doubled(along) ? "╨" : "┴");
}
// Here the vertical style comes first, unlike in tee_down and tee_up; swapped arguments would
// still compile.
std::string_view tee_right(FrameLine along, FrameLine across) {
  return doubled(along) ? (doubled(across) ? "╠" : "╟") : (doubled(across) ? "╞" : "├");
}
std::string_view tee_left(FrameLine along, FrameLine across) {
  return doubled(along) ? (doubled(across) ? "╣" : "╢") : (doubled(across) ? "╡" : "┤");
}

std::string edge(std::string_view left, FrameLine line, int width, std::string_view right) {
  return std::string(left) + repeat(horizontal_line(line), width) + std::string(right);
}

}  // namespace

std::string_view horizontal_line(FrameLine line) { return doubled(line) ? "═" : "─"; }
std::string_view vertical_line(FrameLine line) { return doubled(line) ? "║" : "│"; }

std::string frame_top(FrameLine line, int width) {
  return edge(corners(line).top_left, line, width, corners(line).top_right);
}

std::string frame_side(FrameLine line, int width) {
  return std::string(vertical_line(line)) + blanks(width) + std::string(vertical_line(line));
}

std::string frame_bottom(FrameLine line, int width) {
  return edge(corners(line).bottom_left, line, width, corners(line).bottom_right);
}

std::string frame_top(FrameLine line, int width, std::string_view title) {
  // Counts characters, not bytes, so an accented title stays centred. Width 9 with a title of 4
  // leaves 5: 2 before it and 3 after. A title longer than width gets no line at all and makes the
  // row wider.
  const int room = width - static_cast<int>(text_length(title));
  return edge(corners(line).top_left, line, room / 2, title) + edge("", line, room - room / 2, corners(line).top_right);
}

// The divider takes a column of its own, so left + 1 + right must equal the width of the frame's
// other rows. The second edge starts with an empty left end because the junction is already there.
std::string frame_top(FrameLine line, int left, FrameLine divider, int right) {
  return edge(corners(line).top_left, line, left, tee_down(line, divider)) +
         edge("", line, right, corners(line).top_right);
}

std::string frame_bottom(FrameLine line, int left, FrameLine divider, int right) {
  return edge(corners(line).bottom_left, line, left, tee_up(line, divider)) +
         edge("", line, right, corners(line).bottom_right);
}

std::string frame_rule(FrameLine left_side, FrameLine rule, int width, FrameLine right_side) {
  return edge(tee_right(left_side, rule), rule, width, tee_left(right_side, rule));
}

}  // namespace console
