#pragma once
// One tr5 per disk folder: two would run each other's programs through the
// one program.bat.
#include <filesystem>

namespace tr5 {

// Holds the folder for as long as it lives. The lock is the kernel's, on the
// folder itself: it goes with its holder, however that ends, and needs no
// file in the folder nor the right to write there.
class DiskLock {
 public:
  // Throws std::runtime_error naming the process that holds the folder.
  explicit DiskLock(const std::filesystem::path& folder);
  ~DiskLock();
  DiskLock(const DiskLock&) = delete;
  DiskLock& operator=(const DiskLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace tr5
