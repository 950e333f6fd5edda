// The item and line reader on any bytes: never crashes, always ends.
#include <cstdint>
#include <string>

#include "console/disk.h"
#include "console/failure.h"

// Reads the same bytes three times, each from a fresh file: as items, as numbers, then as items
// and lines in turn; a Failure ends its pass and the next still runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int mode = 0; mode < 3; ++mode) {
    console::InputFile file("fuzz", bytes);
    try {
      for (int i = 0; i < 10000 && !file.at_end(); ++i) {
        if (mode == 0) file.read_item();
        if (mode == 1) file.read_number();
        if (mode == 2) (i % 2 ? file.read_line() : file.read_item());
      }
    } catch (const console::Failure&) {
    }
  }
  return 0;
}
