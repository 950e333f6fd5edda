#include "private/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>

#include "private/host_process.h"

namespace console::detail {

std::string beside_name(std::string_view file_name, std::string_view kind) {
  static std::atomic<unsigned> counter{0};
  return "." + std::string(file_name) + "." + std::string(kind) + std::to_string(host::process_id()) + "-" +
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

bool process_alive(pid_t pid) { return host::process_alive(pid); }

namespace {

// Whether the name still stands for the file we hold open.
bool still_named(int fd, const std::filesystem::path& file) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::lstat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// A file system that keeps no locks: its leftovers are told as before locks.
bool no_locks_here(int err) { return err == ENOLCK || err == EINVAL || err == EOPNOTSUPP || err == ENOSYS; }

}  // namespace

int claim_leftover(const std::filesystem::path& file, const BesideName& name) {
#ifdef __EMSCRIPTEN__
  // The page's locks always succeed: there, the page is the only process.
  if (process_alive(name.writer)) return -1;
#endif
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (!free) free = no_locks_here(errno) && !process_alive(name.writer);
  if (!free || !still_named(fd, file)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int create_locked(const std::filesystem::path& file, mode_t mode) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  // A start that found the file before we locked it holds the lock only
  // while it removes the file: then the name is gone and we start over.
  int locked;
  while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  const int err = locked != 0 && !no_locks_here(errno) ? errno : 0;
  if (err || !still_named(fd, file)) {
    ::close(fd);
    errno = err ? err : EAGAIN;
    return -1;
  }
  return fd;
}

int create_beside(const std::filesystem::path& target, std::string_view kind, mode_t mode,
                  std::filesystem::path& made) {
  for (int attempt = 0;; ++attempt) {
    made = target.parent_path() / beside_name(target.filename().string(), kind);
    const int fd = create_locked(made, mode);
    if (fd >= 0 || errno != EAGAIN || attempt == 3) return fd;
  }
}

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
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  fd_ = create_beside(target, "tmp", replacing ? 0600 : 0644, temp_);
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
  if (fd_ < 0 && !written_) return EBADF;
  written_ = true;
  return 0;
}

void PendingFile::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  written_ = false;
}

int PendingFile::put_in_place(bool durable) {
  int err = close_beside();
  // Renamed while still locked, so no start takes it for a leftover.
  if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err) {
    abandon();
    return err;
  }
  release();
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
