// Picture files (the overview, saved figures, the quiz title): a file is
// either refused or fills the buffer with just the bytes it announces.
#include <algorithm>
#include <cstdint>

#include "console/failure.h"
#include "console/picture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = tr5_fuzz::bytes_of(data, size);
  console::GraphicsBuffer before;
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(i * 7);
  console::GraphicsBuffer buffer = before;
  try {
    console::decode_picture(file, buffer);
  } catch (const console::Failure&) {
    if (buffer != before) __builtin_trap();  // a refused file leaves the screen alone
    return 0;
  }
  const std::size_t announced = data[5] | static_cast<std::size_t>(data[6]) << 8;
  const auto used = static_cast<std::ptrdiff_t>(std::min(announced, buffer.size()));
  if (!std::equal(buffer.begin(), buffer.begin() + used, data + 7)) __builtin_trap();
  if (!std::equal(buffer.begin() + used, buffer.end(), before.begin() + used)) __builtin_trap();
  // What is saved again reads back the same.
  console::GraphicsBuffer again{};
  console::decode_picture(console::encode_picture(buffer), again);
  if (again != buffer) __builtin_trap();
  return 0;
}
