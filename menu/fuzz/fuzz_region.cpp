// The machine region a program attaches to, damaged anywhere: refused with a
// message, or the launcher runs on it. The input patches a fresh region as
// tr5 makes it: records of a 16-bit offset, a length and that many bytes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "console/machine_region.h"
#include "fuzz_support.h"
#include "launcher.h"

namespace {

// The region of a tr5 that has just started, as bytes.
const std::vector<std::uint8_t>& fresh_region() {
  static const std::vector<std::uint8_t> bytes = [] {
    console::Settings settings;
    settings.disk_dir = tr5_fuzz::scratch_disk().path().string();
    console::Attachment shared;
    shared.create_shared = true;
    console::Machine tr5(settings, "tr5", shared);
    const auto* state = reinterpret_cast<const std::uint8_t*>(&tr5.state());
    return std::vector<std::uint8_t>(state, state + sizeof(console::MachineState));
  }();
  return bytes;
}

int sealed_region(const std::vector<std::uint8_t>& bytes) {
  const int fd = memfd_create("fuzz-region", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0)
    std::abort();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> region = fresh_region();
  for (std::size_t i = 0; i + 3 <= size;) {
    const std::size_t offset = (data[i] | std::size_t{data[i + 1]} << 8) % region.size();
    const std::size_t length = std::min<std::size_t>({data[i + 2], size - i - 3, region.size() - offset});
    std::memcpy(region.data() + offset, data + i + 3, length);
    i += 3 + length;
  }
  tr5_fuzz::scratch_disk().reset({});
  const int fd = sealed_region(region);
  console::Settings settings;
  settings.display = console::DisplayKind::headless;
  settings.disk_dir = tr5_fuzz::scratch_disk().path().string();
  settings.keys_script = "key Down\nkey Enter\nkey Enter\n";
  console::Attachment attach;
  attach.machine_fd = fd;
  std::unique_ptr<console::Machine> m;
  try {
    m = std::make_unique<console::Machine>(settings, "menu", attach);
  } catch (const std::exception&) {
    // refused: the program says why and ends
  }
  if (m) console::run_on(*m, menu::run);
  m.reset();
  close(fd);
  return 0;
}
