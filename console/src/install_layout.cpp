/*
 * Finds folders relative to the running executable, whose place comes from /proc/self/exe; an
 * empty path means that place could not be learned.
 */
#include "console/install_layout.h"

#include <system_error>

namespace console {

std::filesystem::path own_folder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !self.is_absolute()) return {};
  return self.parent_path();
}

std::filesystem::path programs_folder() {
  const auto own = own_folder();
  if (own.empty()) return {};
  std::error_code ec;
  const auto installed = (own / TR5_PROGRAMS_FROM_GAMES).lexically_normal();
  // Without an installed folder, the executable's own folder stands in for it.
  if (std::filesystem::is_directory(installed, ec)) return installed;
  return own;
}

std::filesystem::path shipped_disk_folder() {
  const auto own = own_folder();
  if (own.empty()) return {};
  return (own / TR5_DISK_FROM_GAMES).lexically_normal();
}

}  // namespace console
