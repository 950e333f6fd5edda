// The test on damaged files: a question file (every level), and after a NUL
// byte a bookmark to resume from; the program answers with its pages or
// falls back to its text title.
#include <cstdint>

#include "elemquiz.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = tr5_fuzz::bytes_of(data, size);
  const std::size_t cut = bytes.find('\0');
  const std::string questions = bytes.substr(0, cut);
  const std::string bookmark = cut == std::string::npos ? std::string() : bytes.substr(cut + 1);
  auto& disk = tr5_fuzz::scratch_disk();
  if (cut == std::string::npos)
    disk.reset({{"livello.01", questions}, {"livello.02", questions}, {"livello.03", questions},
                {"livello.04", questions}, {"livello.05", questions}});
  else
    disk.reset({{"livello.01", questions}, {"livello.02", questions}, {"livello.03", questions},
                {"livello.04", questions}, {"livello.05", questions}, {"indice.liv", bookmark}});
  // Start (or resume), answer a few, leave with the bookmark, come back.
  const std::string start = cut == std::string::npos ? "i" : "s";
  tr5_fuzz::run_headless("elemquiz", "keys " + start + "\nkeys acbcdcacbcdc\nkeys f\nkeys s\nkeys ac\nkeys hxy\n",
                         elemquiz::run);
  return 0;
}
