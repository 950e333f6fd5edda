// The launcher on a damaged menu.ini: the menu with its first advert page,
// and a hand-over that writes the file again.
#include <cstdint>

#include "fuzz_support.h"
#include "launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tr5_fuzz::scratch_disk().reset({{"menu.ini", tr5_fuzz::bytes_of(data, size)}});
  tr5_fuzz::run_headless("menu", "key Down\nkey Enter\nkey Enter\n", menu::run);
  return 0;
}
