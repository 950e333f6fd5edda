#pragma once
// Computing and drawing a figure on the graphics screen.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/failure.h"
#include "console/machine.h"
#include "figure.h"

namespace plotfrac {

// The texts beside a figure being computed.
void print_plotting_panel(console::Screen& screen);
// "X=###  Y=###" at row 24, column 27.
void print_status_line(console::Screen& screen, int column, int row);

// The status line "X=###  Y=###" kept as text: plotting rewrites it for
// every pixel, so its digits are changed in place instead of formatted.
class StatusLine {
 public:
  // The text for `column` and `row`, as the mask gives it.
  std::string_view text(int column, int row) {
    if (static_cast<unsigned>(column) > 999 || static_cast<unsigned>(row) > 999) [[unlikely]]
      return text_by_mask(column, row);
    // "X=ccc  Y" and "=rrr" each in one store: the screen reads the text in
    // words right after, and a word read over separate byte stores stalls.
    // (Little-endian, as the screen's word compares are.)
    const std::uint64_t head = std::uint64_t{'X'} | std::uint64_t{'='} << 8 | std::uint64_t{digits(column)} << 16 |
                               std::uint64_t{' '} << 40 | std::uint64_t{' '} << 48 | std::uint64_t{'Y'} << 56;
    const std::uint32_t tail = std::uint32_t{'='} | digits(row) << 8;
    std::memcpy(text_, &head, 8);
    std::memcpy(text_ + 8, &tail, 4);
    return {text_, sizeof text_};
  }

 private:
  // 0-999 as "###" prints it, character i in byte i.
  static std::uint32_t digits(int value) { return kDigits[value]; }
  static const std::array<std::uint32_t, 1000> kDigits;
  std::string_view text_by_mask(int column, int row);
  char text_[12] = {'X', '=', ' ', ' ', '1', ' ', ' ', 'Y', '=', ' ', ' ', '1'};
  std::string other_;  // numbers outside 0-999 go through the mask
};
// The outline around the figure.
void draw_frame(console::Screen& screen);

// Computes and draws the rows from `start_row` to 195 and returns when the
// figure is abandoned, saved or finished and acknowledged. `figure` follows
// the pixel being drawn.
void plot_figure(console::Machine& m, FigureParams& figure, int start_row);

// The plotting failure handler: the message, then a key; the caller goes
// back to the main menu.
void report_plotting_failure(console::Machine& m, const console::Failure& failure);

// The failure's number and location in print form (" 53  3010 ").
std::string failure_numbers(const console::Failure& failure);

}  // namespace plotfrac
