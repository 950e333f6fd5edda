#pragma once
// Picture files: a 7-byte header (0xFD, segment, offset, length, all 16-bit
// little-endian) and an image of the graphics screen buffer.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/state.h"

namespace console {

class Machine;

using GraphicsBuffer = std::array<std::uint8_t, kGraphicsBytes>;

// The file's bytes for a buffer: 0xFD, 0xB800, 0, 16384, then the buffer.
std::string encode_picture(const GraphicsBuffer& buffer);
// Copies the announced bytes to the start of `buffer`; fails with bad file
// mode for a wrong mark or a length beyond the screen's 16 384 bytes, input
// past end for a file shorter than its length.
void decode_picture(std::string_view file, GraphicsBuffer& buffer);

// The picture file of the graphics screen.
std::string screen_picture(Machine& machine);
// Writes the graphics screen to a picture file of the current directory.
void save_picture(Machine& machine, std::string_view name);
// Loads a picture file onto the graphics screen (the screen is unchanged
// when the file cannot be used).
void load_picture(Machine& machine, std::string_view name);

// Byte offset and bit shift of pixel (x, y) in the interleaved buffer.
inline constexpr int pixel_offset(int x, int y) { return (y & 1) * 8192 + (y >> 1) * 80 + (x >> 2); }
inline constexpr int pixel_shift(int x) { return 6 - 2 * (x & 3); }
// The value (0-3) of pixel (x, y) of a graphics buffer.
inline int pixel_value(const std::uint8_t* graphics, int x, int y) {
  return (graphics[pixel_offset(x, y)] >> pixel_shift(x)) & 3;
}

}  // namespace console
