// menu.ini: whatever it holds, the launcher starts with a display mode and
// an advert page it has.
#include <cstdint>

#include "fuzz_support.h"
#include "launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& disk = tr5_fuzz::scratch_disk();
  disk.reset({{"menu.ini", tr5_fuzz::bytes_of(data, size)}});
  console::Machine& m = tr5_fuzz::scratch_machine("menu");
  menu::Launcher l(m);
  menu::load_settings(l, menu::settings_file_present(m));
  if (l.settings.mono != 0 && l.settings.mono != 1) __builtin_trap();
  if (l.settings.advert_start < 0 || l.settings.advert_start > menu::kLastAdvertSlot) __builtin_trap();
  // Saved and read again, the settings stay as they are.
  const menu::MenuSettings used = l.settings;
  menu::save_settings(l);
  menu::load_settings(l, true);
  if (l.settings.mono != used.mono || l.settings.advert_start != used.advert_start) __builtin_trap();
  return 0;
}
