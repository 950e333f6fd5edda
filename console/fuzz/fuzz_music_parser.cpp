// Music strings: any text is either played or refused as an illegal call.
#include <cstdint>
#include <string>

#include "console/failure.h"
#include "console/speaker.h"
#include "console/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  console::MusicState state{120, 4, 4, 0, 0};
  try {
    auto tones = console::parse_music(text, state);
    for (const auto& t : tones)
      if (!(t.seconds > 0) || t.frequency < 0) __builtin_trap();
  } catch (const console::Failure&) {
  }
  return 0;
}
