// Key scripts: any text is either a script or refused with a clear message.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "../display/shared/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    (void)console::parse_key_script(text);
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
