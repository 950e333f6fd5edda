#pragma once
// Box frames in the code page's line characters, single (┌─┐│) or double
// (╔═╗║), with the tees where a divider or a rule meets an edge. A width
// counts the characters between the two sides.
#include <string>
#include <string_view>

namespace console {

enum class FrameLine { single, doubled };

std::string_view horizontal_line(FrameLine line);  // ─ ═
std::string_view vertical_line(FrameLine line);    // │ ║

std::string frame_top(FrameLine line, int width);     // ┌────┐
std::string frame_side(FrameLine line, int width);    // │    │
std::string frame_bottom(FrameLine line, int width);  // └────┘
// The top edge with `title` in its middle: ┌── TITOLO ──┐.
std::string frame_top(FrameLine line, int width, std::string_view title);
// The edges of a frame split in two panels by a divider: ╔═══╤═══╗, ╚═══╧═══╝.
std::string frame_top(FrameLine line, int left, FrameLine divider, int right);
std::string frame_bottom(FrameLine line, int left, FrameLine divider, int right);
// A rule across, its ends joined to a side of `left_side` lines and one of
// `right_side` lines: ├────┤, ╞════╡, ╟────┤.
std::string frame_rule(FrameLine left_side, FrameLine rule, int width, FrameLine right_side);

}  // namespace console
