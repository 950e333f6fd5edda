// program.bat as tr5 reads and runs it: any line is shown, refused or
// names a program of the disk; TYPE shows only a file of the disk folder.
#include <algorithm>
#include <cstdint>

#include "batch.h"
#include "cycle.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& disk = tr5_fuzz::scratch_disk();
  disk.reset({{"program.bat", tr5_fuzz::bytes_of(data, size)}, {"addio.txt", tr5_fuzz::shipped("addio.txt")}});
  // A machine of its own: the pauses after refused lines add up, and a
  // run that has gone 600 virtual seconds without a key ends.
  console::Settings settings;
  settings.disk_dir = disk.path().string();
  console::Machine m(settings, "tr5");
  bool found = false;
  const std::vector<std::string> lines = tr5::read_batch_file(m, found);
  if (!found) __builtin_trap();
  for (const std::string& line : lines) {
    const tr5::BatchCommand c = tr5::parse_batch_line(line);
    if (c.kind == tr5::CommandKind::type && !tr5::is_plain_file_name(c.text)) __builtin_trap();
  }
  console::run_on(m, [&](console::Machine&) {
    (void)tr5::run_batch(m, lines, [](const std::string& name) {
      if (std::find(tr5::kDiskPrograms.begin(), tr5::kDiskPrograms.end(), name) == tr5::kDiskPrograms.end())
        __builtin_trap();
      return tr5::ChildResult{tr5::ChildResult::exited, 0};
    });
    return 0;
  });
  return 0;
}
