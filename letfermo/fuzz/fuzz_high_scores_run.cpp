// The game on a damaged LETFERMO.RES: a short game whose score earns a
// place, the name asked, the table shown and written.
#include <cstdint>

#include "fuzz_support.h"
#include "letfermo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tr5_fuzz::scratch_disk().reset({{"LETFERMO.RES", tr5_fuzz::bytes_of(data, size)}});
  tr5_fuzz::run_headless("letfermo", "keys cn\nkey Enter\nkeys 9\nkeys ABCDE\nwait 120\nkeys Ada\nkey Enter\nkey Esc\n",
                         letfermo::run);
  return 0;
}
