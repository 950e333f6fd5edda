/*
 * Compares the strings that draw box frames with the expected UTF-8 text, one table row for each
 * call.
 */
#include "console/frame.h"

#include <gtest/gtest.h>

namespace {

using console::FrameLine;

TEST(Frame, EdgesSidesAndRulesInBothLines) {
  const FrameLine s = FrameLine::single, d = FrameLine::doubled;
  // Widths count the cells between the edges. A title is centred by letters, not bytes: "àè" in 9
  // leaves 7, split 3 and 4 with the odd cell on the right. In a rule the line kinds stand for
  // left edge, rule and right edge.
  const struct {
    std::string got, want;
  } cases[] = {
      {console::frame_top(s, 3), "┌───┐"},
      {console::frame_side(s, 3), "│   │"},
      {console::frame_bottom(s, 3), "└───┘"},
      {console::frame_top(d, 2), "╔══╗"},
      {console::frame_side(d, 2), "║  ║"},
      {console::frame_bottom(d, 2), "╚══╝"},
      {console::frame_top(s, 0), "┌┐"},
      {console::frame_top(s, 10, " TR 5 "), "┌── TR 5 ──┐"},
      {console::frame_top(d, 9, "àè"), "╔═══àè════╗"},
      {console::frame_top(d, 2, s, 3), "╔══╤═══╗"},
      {console::frame_bottom(d, 2, s, 1), "╚══╧═╝"},
      {console::frame_top(s, 1, d, 1), "┌─╥─┐"},
      {console::frame_bottom(d, 1, d, 1), "╚═╩═╝"},
      {console::frame_rule(s, s, 2, s), "├──┤"},
      {console::frame_rule(d, s, 2, s), "╟──┤"},
      {console::frame_rule(s, s, 2, d), "├──╢"},
      {console::frame_rule(s, d, 2, s), "╞══╡"},
      {console::frame_rule(d, d, 1, d), "╠═╣"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
