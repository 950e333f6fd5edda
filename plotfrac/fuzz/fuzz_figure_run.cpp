// plotfrac on damaged figure files: the first byte picks the overview (the
// rest is GRAFICO), the zoom on a figure or its continuation (the rest is
// the parameter file, a NUL byte, then the picture file).
#include <cstdint>

#include "figure_computer.h"
#include "fuzz_support.h"
#include "plotfrac.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // One fuzzing job is one core: the figure is computed on the plotting thread.
  static const bool alone = (plotfrac::set_compute_workers(0), true);
  (void)alone;
  const std::string rest = tr5_fuzz::bytes_of(data + 1, size - 1);
  auto& disk = tr5_fuzz::scratch_disk();
  switch (data[0] % 3) {
    case 0:
      disk.reset({{"GRAFICO", rest}});
      tr5_fuzz::run_headless(
          "plotfrac", "key Down\nkey Enter\nkey Right\nkey Down\nkeys B\nkey Enter\nkey Esc\n",
          plotfrac::run);
      break;
    default: {
      const std::size_t cut = rest.find('\0');
      const std::string params = rest.substr(0, cut);
      const std::string picture = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
      disk.reset({{"FIG.DAT", params}, {"FIG", picture}});
      const std::string entry = data[0] % 3 == 1 ? "key Down\nkey Down\nkey Enter\n" : "key Up\nkey Enter\n";
      tr5_fuzz::run_headless("plotfrac", entry + "keys FIG\nkey Enter\nkeys B\nkey Enter\nkey Esc\nkey Enter\n",
                             plotfrac::run);
    }
  }
  return 0;
}
