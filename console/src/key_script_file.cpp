// Reading a key script from the file TR5_KEYS names, within the bound every
// reader of the disk keeps: a regular file or a pipe, at most 64 MB.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/interrupt.h"
#include "console/machine_region.h"

namespace console {

std::string read_key_script_file(const std::string& file) {
  if (file.empty()) return {};
  const auto refuse = [&](const std::string& why) { throw std::runtime_error("the key script " + file + " " + why); };
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) refuse(std::string("cannot be read: ") + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    ::close(fd);
    refuse("is neither a file nor a pipe");
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR && !interrupt_signal()) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      refuse(std::string("cannot be read: ") + std::strerror(err));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kLargestKeyScript) {
      ::close(fd);
      refuse("is larger than 64 MB");
    }
  }
  ::close(fd);
  return text;
}

}  // namespace console
