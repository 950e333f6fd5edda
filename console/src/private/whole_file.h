#pragma once
// Files replaced whole or not at all: written beside the target under a name
// that tells the writing process (".NAME.tmpPID-N"), then renamed over it.
// The disk's files and the headless snapshots are written this way. A file
// beside its target is locked by its writer for as long as the writer works
// on it: the kernel drops the lock with the process, so a leftover is told
// by its free lock, never by a process number that may live again.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace console::detail {

// The name beside `file_name` for a file of this process: ".NAME" + kind +
// "PID-N", kind being "tmp" for data and "pair" for a record of files put in
// place together.
std::string beside_name(std::string_view file_name, std::string_view kind);

// The writer of a name made by beside_name, and its kind; nothing for any
// other name.
struct BesideName {
  pid_t writer;
  std::string kind;
};
std::optional<BesideName> parse_beside_name(std::string_view name);

// Whether a process of that id still runs (one of another user counts).
bool process_alive(pid_t pid);

// Opens a file left beside its target and takes its writer's lock, which the
// caller holds while it deals with the file: the descriptor, or -1 while the
// writer still works on it (or it is no such file any more).
int claim_leftover(const std::filesystem::path& file, const BesideName& name);

// Creates `file` (which must not exist) for writing, under its writer's lock.
// The descriptor, or -1 with errno (EAGAIN: a start removed it meanwhile).
int create_locked(const std::filesystem::path& file, mode_t mode);

// Creates a file of `kind` beside `target` (its path in `made`), locked: the
// descriptor, or -1 with errno.
int create_beside(const std::filesystem::path& target, std::string_view kind, mode_t mode,
                  std::filesystem::path& made);

// Makes the names in a folder survive a power cut. 0 or errno.
int sync_folder(const std::filesystem::path& folder);

// A file being written beside its target. Not put in place, it is removed.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() { abandon(); }

  // Opens the file beside `target`. A replaced file passes on its
  // permission bits; a new one gets 0644 less the umask. 0 or errno.
  int open(const std::filesystem::path& target);
  // Appends bytes; with `durable`, syncs them too. 0 or errno.
  int write(std::string_view bytes, bool durable);
  // Closes the file and renames it over the target; with `durable`, syncs
  // the folder. The file is gone from beside the target either way. 0 or errno.
  int put_in_place(bool durable);
  // Closes and removes the file; the target stays as it was.
  void abandon();
  // Forgets a file finished beside its target, which someone else has
  // renamed (or leaves to the next start): its lock goes.
  void release();

  bool is_open() const { return fd_ >= 0 || written_; }
  int fd() const { return fd_; }
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temp() const { return temp_; }
  // Finishes the file beside the target; it stays open, and locked, until
  // it is put in place or released. 0 or errno.
  int close_beside();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool written_ = false;  // finished beside the target, not yet in place
};

// The whole of `bytes` as the file `target`. 0 or errno.
int write_whole_file(const std::filesystem::path& target, std::string_view bytes, bool durable);

}  // namespace console::detail
