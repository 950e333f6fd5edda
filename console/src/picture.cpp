/*
 * Converts the graphics page to and from a picture file: a 7-byte header followed by the raw bytes
 * of the page. Saving encodes the current page and writes it through the machine's disk. Loading
 * decodes over a copy of the page, then sets that copy as the new page.
 */
#include "console/picture.h"

#include "console/machine.h"

namespace console {
namespace {
constexpr unsigned char kMark = 0xFD;
constexpr int kHeader = 7;
}  // namespace

std::string encode_picture(const GraphicsBuffer& buffer) {
  std::string out;
  out.reserve(kHeader + buffer.size());
  // The three header words go out low byte first: segment 0xB800 becomes 00 B8. The length has
  // only two bytes, so kGraphicsBytes must stay below 65536.
  const unsigned segment = 0xB800, offset = 0, length = kGraphicsBytes;
  out.push_back(static_cast<char>(kMark));
  out.push_back(static_cast<char>(segment & 0xFF));
  out.push_back(static_cast<char>(segment >> 8));
  out.push_back(static_cast<char>(offset & 0xFF));
  out.push_back(static_cast<char>(offset >> 8));
  out.push_back(static_cast<char>(length & 0xFF));
  out.push_back(static_cast<char>(length >> 8));
  out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size());
  return out;
}

// Each check comes before the copy, so a refused file leaves buffer untouched. The segment and
// offset are not looked at, and bytes after the stated length are ignored.
void decode_picture(std::string_view file, GraphicsBuffer& buffer) {
  if (file.size() < static_cast<std::size_t>(kHeader) || static_cast<unsigned char>(file[0]) != kMark)
    throw Failure(error::bad_file_mode, "not a picture file");
  // Low byte first again: 0x80 then 0x3E gives 0x3E80, or 16000.
  const std::size_t length =
      static_cast<unsigned char>(file[5]) | (static_cast<std::size_t>(static_cast<unsigned char>(file[6])) << 8);
  // More than the screen holds would run past its buffer.
  if (length > kGraphicsBytes) throw Failure(error::bad_file_mode, "picture file longer than the screen");
  const std::size_t used = length;
  if (file.size() < kHeader + used) throw Failure(error::input_past_end, "picture file shorter than its header says");
  std::copy_n(reinterpret_cast<const std::uint8_t*>(file.data()) + kHeader, used, buffer.begin());
}

std::string screen_picture(Machine& machine) { return encode_picture(machine.screen().graphics_page()); }

void save_picture(Machine& machine, std::string_view name) { machine.disk().write_bytes(name, screen_picture(machine)); }

void load_picture(Machine& machine, std::string_view name) {
  std::string bytes = machine.disk().read_bytes(name);
  // A short picture leaves the rest of the page as it was.
  GraphicsBuffer buffer = machine.screen().graphics_page();
  try {
    decode_picture(bytes, buffer);
  } catch (const Failure& f) {
    // decode_picture does not know the file's name, so it is added to the message here, with the
    // error code kept.
    machine.fail(f.code(), std::string(name) + ": " + f.what());
  }
  machine.screen().set_graphics_page(buffer);
}

}  // namespace console
