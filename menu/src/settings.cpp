// Saved settings (menu.ini), the BIOS facts and the colour roles.
#include <cmath>
#include <optional>

#include "console/numbers.h"
#include "launcher.h"

namespace menu {
namespace {

constexpr const char* kSettingsFile = "menu.ini";

// A number item that is a whole 16-bit number; anything else (no item, no
// digits, trailing letters, out of range) counts as unreadable.
std::optional<std::int16_t> read_int16(console::InputFile& file) {
  std::string item;
  try {
    if (file.at_end()) return std::nullopt;
    item = file.read_item();
  } catch (const console::Failure&) {
    return std::nullopt;
  }
  std::size_t i = 0;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < item.size(); ++i) {
    char c = item[i];
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.' && !point)
      point = true;
    else
      return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  double value = std::nearbyint(console::value_of(item));
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

std::int16_t detected_mono(std::uint16_t equipment) { return (equipment & 0x30) == 0x30 ? 1 : 0; }

}  // namespace

bool settings_file_present(console::Machine& m) {
  try {
    return m.disk().exists(kSettingsFile);
  } catch (const console::Failure&) {
    return false;  // a test that cannot be made counts as no file
  }
}

MachineFacts read_machine_facts(console::Machine& m) {
  MachineFacts facts;
  facts.available_kb = m.bios().memory_kb;
  return facts;
}

void load_settings(Launcher& l, bool file_present) {
  const std::int16_t default_mono = detected_mono(l.m.bios().equipment);
  const std::int16_t default_start = 1;
  l.settings = {default_mono, default_start};
  if (file_present) {
    std::optional<std::int16_t> mono, start;
    try {
      console::InputFile file = l.m.disk().open_input(kSettingsFile);
      mono = read_int16(file);
      start = read_int16(file);
      file.close();
    } catch (const console::Failure&) {
      // unreadable file: the values not read keep the defaults of a missing file
    }
    if (mono) l.settings.mono = (*mono > 1 || *mono < 0) ? 1 : *mono;
    if (start) l.settings.advert_start = (*start > kLastAdvertSlot || *start < 0) ? 0 : *start;
  }
  l.facts.startup_mono = l.settings.mono;
  l.colours = apply_palette(l.settings.mono);
}

ColourRoles apply_palette(std::int16_t mono) {
  if (mono == 0) return {1, 5, 15, 10, 10, 14, 12, 11, 2, 7, 1};
  return {0, 7, 7, 7, 15, 15, 15, 7, 7, 0, 7};
}

void save_settings(Launcher& l) {
  console::OutputFile file = l.m.disk().create(kSettingsFile);
  file.write_line(console::print_single(l.settings.mono));
  file.write_line(console::print_single(l.settings.advert_start));
  file.write_line(console::print_single(0));
  file.close();
}

int round_even(double value) { return static_cast<int>(std::lrint(value)); }

}  // namespace menu
