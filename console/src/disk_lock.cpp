#include "console/disk_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace console {
namespace {

// The process holding a lock on the file `st` describes, from the
// kernel's table of locks (lines such as "1: FLOCK ADVISORY WRITE 1234
// 08:01:5678 0 EOF"); 0 when it cannot tell.
long lock_holder(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  std::string line;
  char file_id[64];
  std::snprintf(file_id, sizeof file_id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, file;
    fields >> number >> kind;
    if (kind == "->") fields >> kind;  // a waiter
    fields >> mode >> access >> pid >> file;
    if (kind == "FLOCK" && file == file_id) return std::atol(pid.c_str());
  }
  return 0;
}

std::string process_name(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

DiskLock::DiskLock(const std::filesystem::path& folder, Kind kind) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open the disk folder " + folder.string() + ": " + std::strerror(errno));
  if (::flock(fd_, (kind == whole ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return;
  const int err = errno;
  struct stat st{};
  const long holder = err == EWOULDBLOCK && ::fstat(fd_, &st) == 0 ? lock_holder(st) : 0;
  ::close(fd_);
  fd_ = -1;
  if (err != EWOULDBLOCK)
    throw std::runtime_error("cannot lock the disk folder " + folder.string() + ": " + std::strerror(err));
  const std::string name = holder > 0 ? process_name(holder) : "";
  // A program started there by hand holds its share; anyone else is a tr5.
  const bool by_hand = kind == whole && !name.empty() && name != "tr5";
  std::string who = by_hand ? name : "another tr5";
  if (holder > 0) who += " (process " + std::to_string(holder) + (name.empty() || by_hand ? "" : ", " + name) + ")";
  throw std::runtime_error("the disk folder " + folder.string() + " is in use by " + who +
                           (by_hand ? ", started there by hand" : "") + "; one tr5 runs on a disk folder at a time");
}

DiskLock::~DiskLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace console
