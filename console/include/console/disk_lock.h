#pragma once
// One tr5 per disk folder: two would run each other's programs through the
// one program.bat. A program started by hand takes its share too, so it
// never runs beside a tr5's programs on the same files; the programs a tr5
// starts work under that tr5's lock.
#include <filesystem>

namespace console {

// Holds the folder for as long as it lives. The lock is the kernel's, on the
// folder itself: it goes with its holder, however that ends, and needs no
// file in the folder nor the right to write there.
class DiskLock {
 public:
  // tr5 holds a folder alone; programs started by hand share it.
  enum Kind { whole, share };
  // Throws std::runtime_error naming the process that holds the folder.
  explicit DiskLock(const std::filesystem::path& folder, Kind kind = whole);
  ~DiskLock();
  DiskLock(const DiskLock&) = delete;
  DiskLock& operator=(const DiskLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace console
