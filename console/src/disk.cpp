/*
 * Reads and writes the files of one disk folder, with text held as CP437 on disk and UTF-8 in
 * memory. Disk turns a name into a path in the folder; reading loads the whole file into an
 * InputFile, which parses from memory. Writing gathers bytes in the Impl of an OutputFile until a
 * flush or commit. Disk keeps raw pointers to the open Impls, so a handle must unregister before
 * its Impl is destroyed. close_together commits several files as a group, with a record from which
 * a later start can finish the renames.
 */
#include "console/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "console/cp437.h"
#include "console/machine.h"
#include "console/numbers.h"
#include "private/pair_record.h"
#include "private/whole_file.h"

namespace console {
namespace {

constexpr std::size_t kLargestFile = 64u << 20;
constexpr char kEndOfFile = 0x1A;  // files of the old machine may end with Ctrl-Z

// A name is a single path component: slashes of both kinds and colons are refused, and so is ".."
// anywhere, even in "A..B". Bytes from 128 up pass, so accented names work.
bool valid_name(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

// Folds case in ASCII only: "Data.txt" equals "DATA.TXT", but the bytes of an accented letter must
// match exactly.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 128) x = static_cast<unsigned char>(std::tolower(x));
    if (y < 128) y = static_cast<unsigned char>(std::tolower(y));
    if (x != y) return false;
  }
  return true;
}

// Read-only as the user set it: by the mode bits, which hold for root too.
bool read_only(const std::filesystem::path& file, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return true;
  // Mode bits alone do not settle it for other users: 0644 lets only the owner write, so the host
  // is asked with the effective ids.
  return ::geteuid() != 0 && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// ---- InputFile ------------------------------------------------------------

InputFile::InputFile(std::string name, std::string bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {
  // The first Ctrl-Z ends the file wherever it stands. Cutting the bytes here spares the readers a
  // check of their own.
  auto eof = bytes_.find(kEndOfFile);
  if (eof != std::string::npos) bytes_.resize(eof);
}

bool InputFile::at_end() const { return pos_ >= bytes_.size(); }

void InputFile::close() {
  bytes_.clear();
  pos_ = 0;
}

std::string InputFile::read_line() {
  if (at_end()) throw Failure(error::input_past_end, name_);
  std::size_t end = pos_;
  while (end < bytes_.size() && !is_line_end(bytes_[end])) ++end;
  std::string line = bytes_.substr(pos_, end - pos_);
  // CR, LF and CR LF each end one line: after "A" in A CR LF B the position goes from 1 to 3. A
  // line end that closes the file starts no further empty line.
  pos_ = end;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  return cp437::to_utf8(line);
}

// Takes one comma or line end at most. In "1,,2" the second comma stays, and the next read_item
// returns an empty item for it.
void InputFile::skip_separator() {
  while (pos_ < bytes_.size() && is_blank(bytes_[pos_])) ++pos_;
  if (pos_ >= bytes_.size()) return;
  if (bytes_[pos_] == ',') {
    ++pos_;
  } else if (bytes_[pos_] == '\r') {
    ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  } else if (bytes_[pos_] == '\n') {
    ++pos_;
  }
}

// Items end at a comma or line end unless quoted: 12 , "a,b" gives 12 with its trailing blank
// removed, then a,b with its comma kept. Blank lines before an item are skipped; nothing but
// blanks left is input_past_end.
std::string InputFile::read_item() {
  while (pos_ < bytes_.size() && (is_blank(bytes_[pos_]) || is_line_end(bytes_[pos_]))) ++pos_;
  if (at_end()) throw Failure(error::input_past_end, name_);
  std::string item;
  if (bytes_[pos_] == '"') {
    std::size_t close = bytes_.find('"', pos_ + 1);
    // Without a closing quote the item runs to the end of the file, and the min below keeps the
    // position from passing it.
    if (close == std::string::npos) close = bytes_.size();
    item = bytes_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = std::min(close + 1, bytes_.size());
  } else {
    std::size_t end = pos_;
    while (end < bytes_.size() && bytes_[end] != ',' && !is_line_end(bytes_[end])) ++end;
    item = bytes_.substr(pos_, end - pos_);
    while (!item.empty() && is_blank(item.back())) item.pop_back();
    pos_ = end;
  }
  skip_separator();
  return cp437::to_utf8(item);
}

double InputFile::read_number() { return value_of(read_item()); }

// ---- OutputFile -----------------------------------------------------------

struct OutputFile::Impl {
  Disk* disk = nullptr;
  detail::PendingFile file;
  std::string data;  // not yet written out

  [[noreturn]] void failed(int err) {
    file.abandon();
    throw Failure(error_from_errno(err), file.target().filename().string());
  }

  void write_out(bool durable) {
    // failed throws, so the data is cleared only after a successful write.
    if (int err = file.write(data, durable)) failed(err);
    data.clear();
  }

  void commit() {
    if (!file.is_open()) return;
    write_out(true);
    if (int err = file.put_in_place(true)) failed(err);
  }
};

OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    // The Impl held so far leaves the Disk's list before the assignment destroys it. The one taken
    // over stays registered, since moving a unique_ptr does not change the address it holds.
    if (impl_) impl_->disk->closed(impl_.get());
    impl_ = std::move(other.impl_);
  }
  return *this;
}

// Unregisters without committing: data still in the buffer is dropped, so a caller who wants the
// file must close it.
OutputFile::~OutputFile() {
  if (impl_) impl_->disk->closed(impl_.get());
}

void OutputFile::write(std::string_view utf8) {
  if (!impl_) throw Failure(error::bad_file_number, "file not open");
  impl_->data += cp437::from_utf8(utf8);
}

void OutputFile::write_line(std::string_view utf8) {
  write(utf8);
  impl_->data += "\r\n";
}

void OutputFile::write_bytes(std::string_view bytes) {
  if (!impl_) throw Failure(error::bad_file_number, "file not open");
  impl_->data.append(bytes);
}

void OutputFile::flush() {
  if (impl_) impl_->write_out(false);
}

void OutputFile::close() {
  if (!impl_) return;
  // The handle is emptied and unregistered before commit, which may throw; a failed close leaves
  // no dangling pointer in the Disk's list.
  auto impl = std::move(impl_);
  impl->disk->closed(impl.get());
  impl->commit();
}

// ---- Disk -----------------------------------------------------------------

Disk::Disk(Machine& machine, std::filesystem::path directory)
    : machine_(machine), directory_(std::move(directory)) {
  detail::tidy_folder(directory_);
}

// An exact match wins over one that differs in case, so "a.txt" and "A.TXT" can both be reached.
// Without a match the name is returned as given, for a file yet to be made.
std::filesystem::path Disk::resolve(std::string_view name) {
  if (!valid_name(name)) machine_.fail(error::bad_file_name, std::string(name));
  std::filesystem::path exact = directory_ / std::string(name);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
    if (same_name(entry.path().filename().string(), name)) return entry.path();
  }
  return exact;
}

std::filesystem::path Disk::file_for(std::string_view name) {
  const auto path = resolve(name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  // A link the user made between files of the folder is kept and followed;
  // one that leads anywhere else is refused, as the printer refuses one.
  constexpr int kMostLinks = 8;
  std::error_code ec;
  std::filesystem::path target = path;
  // Follows at most eight links; a ninth sets the error. The walk ends at the first path that is
  // missing or not a link.
  for (int links = 0; !ec && ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++links) {
    if (links == kMostLinks) {
      ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
      break;
    }
    const auto to = std::filesystem::read_symlink(target, ec);
    target = to.is_absolute() ? to : target.parent_path() / to;
  }
  // The file may be missing: a save makes it.
  if (!ec) target = std::filesystem::weakly_canonical(target, ec);
  std::error_code folder_error;
  // Both sides are canonical when compared, so a disk folder reached through a link still matches.
  // A target in a subfolder is refused, as its parent differs.
  const auto folder = std::filesystem::canonical(directory_, folder_error);
  if (ec || folder_error || target.parent_path() != folder) machine_.fail(error::bad_file_name, std::string(name));
  return target;
}

bool Disk::exists(std::string_view name) {
  if (!valid_name(name)) return false;
  // Whatever stands under the name is there (a FIFO, a device, a folder:
  // using it fails), but a link whose file is missing.
  struct stat st {};
  if (::lstat(resolve(name).c_str(), &st) != 0) return false;
  if (!S_ISLNK(st.st_mode)) return true;
  try {
    return ::lstat(file_for(name).c_str(), &st) == 0;
  } catch (const Failure&) {
    return true;  // a link that is refused when used
  }
}

std::string Disk::read_bytes(std::string_view name) {
  const auto path = file_for(name);
  // Not blocking while it is opened, so a FIFO or a device is refused at
  // once instead of waiting for a writer that never comes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) machine_.fail(error_from_errno(errno), std::string(name));
  struct stat st {};
  // Checks the opened descriptor rather than the path, so the answer holds for the very file that
  // is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    machine_.fail(error::bad_file_name, std::string(name));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before close, which may overwrite errno.
      const int err = errno;
      ::close(fd);
      machine_.fail(error_from_errno(err), std::string(name));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    // Checked as the bytes arrive, so a file that grows during the read is stopped too. Exactly 64
    // MiB still passes.
    if (bytes.size() > kLargestFile) {
      ::close(fd);
      machine_.fail(error::device_io_error, std::string(name) + ": too large");
    }
  }
  ::close(fd);
  return bytes;
}

InputFile Disk::open_input(std::string_view name) { return InputFile(std::string(name), read_bytes(name)); }

OutputFile Disk::create(std::string_view name) {
  // A link is kept: its file is replaced, beside itself.
  const auto target = file_for(name);
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) {
    // Never replaced by a file: a folder, a FIFO, a device.
    if (!S_ISREG(st.st_mode)) machine_.fail(error::bad_file_name, std::string(name));
    if (read_only(target, st)) machine_.fail(error::permission_denied, std::string(name));
  }
  auto impl = std::make_unique<OutputFile::Impl>();
  impl->disk = this;
  if (int err = impl->file.open(target)) machine_.fail(error_from_errno(err), std::string(name));
  OutputFile file;
  file.impl_ = std::move(impl);
  // Registered only once the pending file is open, so a failure above leaves nothing in the list.
  opened(file.impl_.get());
  return file;
}

void Disk::write_bytes(std::string_view name, std::string_view bytes) {
  OutputFile f = create(name);
  f.write_bytes(bytes);
  f.close();
}

void Disk::opened(OutputFile::Impl* file) { open_.push_back(file); }

void Disk::closed(OutputFile::Impl* file) { std::erase(open_, file); }

// Null and closed handles are skipped; the others are emptied at once, even if a later step fails.
// With two files the hook sees steps 1 and 2 for the written files, 3 for the record, 4 and 5 for
// the renames and 6 for the record's removal.
void Disk::close_together(std::initializer_list<OutputFile*> files) {
  std::vector<std::unique_ptr<OutputFile::Impl>> group;
  for (OutputFile* f : files) {
    if (!f || !f->impl_) continue;
    closed(f->impl_.get());
    group.push_back(std::move(f->impl_));
  }
  int step = 0;
  auto done = [&step] {
    if (detail::pair_step_hook) detail::pair_step_hook(++step);
  };
  // Each whole and synced beside its old file; a failure leaves the old ones.
  for (auto& impl : group) {
    impl->write_out(true);
    if (int err = impl->file.close_beside()) impl->failed(err);
    done();
  }
  if (group.empty()) return;
  std::vector<detail::PlannedRename> renames;
  for (auto& impl : group)
    renames.push_back({impl->file.temp().filename().string(), impl->file.target().filename().string()});
  std::filesystem::path record;
  int record_lock = -1;
  // The record must come after all the new files are complete and before the first rename, or a
  // crash between two renames would leave a mixed group with nothing to finish it.
  if (int err = detail::write_pair_record(directory_, renames.front().target, renames, record, record_lock))
    group.front()->failed(err);
  done();
  // From here on the record stands for the new files: what is not renamed
  // now is renamed by the next start, once our locks are gone.
  for (auto& impl : group) {
    if (::rename(impl->file.temp().c_str(), impl->file.target().c_str()) != 0) {
      const int err = errno;
      // The record stays in the folder on this path; releasing every file and closing the record's
      // lock lets a later start take over.
      for (auto& left : group) left->file.release();
      ::close(record_lock);
      throw Failure(error_from_errno(err), impl->file.target().filename().string());
    }
    impl->file.release();
    done();
  }
  // The folder is synced before the record is unlinked, so a crash in between still finds the
  // record.
  const int err = detail::sync_folder(directory_);
  ::unlink(record.c_str());
  ::close(record_lock);
  done();
  if (err) throw Failure(error_from_errno(err), renames.front().target);
}

// Commits each file on its own, without the record that ties a group together in close_together.
void Disk::close_all() {
  // Written out in the order they were opened; the handles become empty.
  auto files = open_;
  open_.clear();
  for (auto* f : files) {
    f->commit();
  }
}

}  // namespace console
