#include "private/whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>

namespace console::detail {

std::string beside_name(std::string_view file_name, std::string_view kind) {
  static std::atomic<unsigned> counter{0};
  return "." + std::string(file_name) + "." + std::string(kind) + std::to_string(::getpid()) + "-" +
         std::to_string(++counter);
}

std::optional<BesideName> parse_beside_name(std::string_view name) {
  // ".NAME.KINDPID-N": read from the end, as NAME may hold dots and digits.
  if (name.size() < 2 || name[0] != '.') return std::nullopt;
  const auto dash = name.rfind('-');
  if (dash == std::string_view::npos || dash + 1 == name.size()) return std::nullopt;
  for (char c : name.substr(dash + 1))
    if (c < '0' || c > '9') return std::nullopt;
  std::size_t digits = dash;
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits == dash) return std::nullopt;
  for (std::string_view kind : {"tmp", "pair"}) {
    const std::string tail = "." + std::string(kind);
    if (digits < tail.size() + 2 || name.substr(digits - tail.size(), tail.size()) != tail) continue;
    long pid = 0;
    const auto [end, ec] = std::from_chars(name.data() + digits, name.data() + dash, pid);
    if (ec != std::errc() || end != name.data() + dash || pid <= 0 || pid > 0x3FFFFFFF) return std::nullopt;
    return BesideName{static_cast<pid_t>(pid), std::string(kind)};
  }
  return std::nullopt;
}

bool process_alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

int sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = ::fsync(fd) == 0 ? 0 : errno;
  // Some file systems cannot sync a folder; their names are as safe as they get.
  if (err == EINVAL || err == EROFS) err = 0;
  ::close(fd);
  return err;
}

int PendingFile::open(const std::filesystem::path& target) {
  abandon();
  target_ = target;
  temp_ = target.parent_path() / beside_name(target.filename().string(), "tmp");
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0644);
  if (fd_ < 0) return errno;
  // Only the permission bits: never a set-user-id bit on a file we wrote.
  if (replacing) (void)::fchmod(fd_, old.st_mode & 0777);
  return 0;
}

int PendingFile::write(std::string_view bytes, bool durable) {
  if (fd_ < 0) return EBADF;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (durable && ::fsync(fd_) != 0) return errno;
  return 0;
}

int PendingFile::close_beside() {
  if (fd_ < 0) return written_ ? 0 : EBADF;
  const int err = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  written_ = true;
  return err;
}

int PendingFile::put_in_place(bool durable) {
  int err = close_beside();
  if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err) {
    abandon();
    return err;
  }
  written_ = false;
  return durable ? sync_folder(target_.parent_path()) : 0;
}

void PendingFile::abandon() {
  if (fd_ < 0 && !written_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  written_ = false;
  ::unlink(temp_.c_str());
}

int write_whole_file(const std::filesystem::path& target, std::string_view bytes, bool durable) {
  PendingFile file;
  int err = file.open(target);
  if (!err) err = file.write(bytes, durable);
  if (!err) err = file.put_in_place(durable);
  return err;
}

}  // namespace console::detail
