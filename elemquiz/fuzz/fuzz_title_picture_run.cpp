// The test's start on a damaged title picture: shown, or the text title.
#include <cstdint>

#include "elemquiz.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tr5_fuzz::scratch_disk().reset({{"elemquiz.img", tr5_fuzz::bytes_of(data, size)}});
  tr5_fuzz::run_headless("elemquiz", "keys f\n", elemquiz::run);
  return 0;
}
