#pragma once
// The escape iteration of a point and the colour its count gives.
#include <cstdint>

namespace plotfrac {

inline constexpr int kMaxCount = 210;
inline constexpr int kFigureSize = 195;  // pixels a side
inline constexpr int kPastEnd = 196;     // column/row index once a row/figure is done

// Iterates z -> z^2 + c from z = 0 and returns the escape count, 1 to 210.
// The escape quantity is Re(z^2) + Im(z^2) of the value before the update,
// compared with 2. A value that leaves the range of a double ends the
// iteration with 210.
int iterate_point(double c_re, double c_im);

// Colour 0-3 of an escape count: bands of five counts cycling 1, 2, 3;
// counts above 200 give 0.
int colour_of_count(int escape_count);

// colours[i] = colour_of_count(counts[i]) for i < n, eight at a time.
void colours_of_counts(const std::uint8_t* counts, int n, std::uint8_t* colours);

}  // namespace plotfrac
