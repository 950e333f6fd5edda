/*
 * Writes, parses and carries out the text record that lets several renames in one folder happen
 * together. The text is a heading line, one "temp, tab, target" line per rename, and an end line.
 * write_pair_record makes it durable and hands its caller the locked descriptor. At a start,
 * tidy_folder claims what is left in the folder, and carry_out does the renames that
 * parse_pair_record accepts.
 */
#include "private/pair_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "private/whole_file.h"

namespace console::detail {

void (*pair_step_hook)(int step) = nullptr;

namespace {

constexpr const char* kHeading = "tr5 pair";
constexpr const char* kEnd = "end";
constexpr std::size_t kLargestRecord = 1 << 16;

// A name of the folder itself: a record never moves anything elsewhere.
bool plain_name(const std::string& name) {
  // Control characters are refused along with slashes, which also keeps the record's own
  // separators, tab and newline, out of names.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

bool read_small_file(const std::filesystem::path& path, std::string& bytes) {
  // O_NONBLOCK keeps the open from waiting on a FIFO; the fstat below then turns away whatever is
  // not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kLargestRecord;
  char buf[4096];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(buf, static_cast<std::size_t>(n));
    // Checked again after each read, because the file may have grown since fstat.
    ok = bytes.size() <= kLargestRecord;
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::vector<PlannedRename> parse_pair_record(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.emplace_back(text.substr(start, nl - start));
  // A last line without its newline leaves start short of the end, so a record cut off anywhere is
  // refused. Three lines are the least: heading, one rename, end.
  if (start != text.size() || lines.size() < 3 || lines.front() != kHeading || lines.back() != kEnd) return {};
  std::vector<PlannedRename> renames;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    // The first tab splits the line; a second one would land in the target, where plain_name
    // refuses it.
    const auto tab = lines[i].find('\t');
    if (tab == std::string::npos) return {};
    PlannedRename r{lines[i].substr(0, tab), lines[i].substr(tab + 1)};
    const auto temp = parse_beside_name(r.temp);
    // One bad line voids the whole record, so a part of the list is never returned.
    if (!plain_name(r.target) || !plain_name(r.temp) || !temp || temp->kind != "tmp") return {};
    renames.push_back(std::move(r));
  }
  return renames;
}

namespace {

void carry_out(const std::filesystem::path& folder, const std::filesystem::path& record) {
  std::string text;
  // A failed read may have left some bytes in text; emptied, it parses to no renames.
  if (!read_small_file(record, text)) text.clear();
  for (const PlannedRename& r : parse_pair_record(text)) {
    struct stat st {};
    const auto temp = folder / r.temp;
    // A temp that is gone was already renamed by an earlier run, so carrying out the same record
    // twice does no harm.
    if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)::rename(temp.c_str(), (folder / r.target).c_str());
  }
  (void)sync_folder(folder);
  ::unlink(record.c_str());
}

}  // namespace

int write_pair_record(const std::filesystem::path& folder, const std::string& first_target,
                      const std::vector<PlannedRename>& renames, std::filesystem::path& record, int& locked) {
  std::string text = std::string(kHeading) + "\n";
  for (const PlannedRename& r : renames) text += r.temp + "\t" + r.target + "\n";
  text += std::string(kEnd) + "\n";
  const int fd = create_beside(folder / first_target, "pair", 0600, record);
  locked = -1;
  if (fd < 0) return errno;
  int err = 0;
  for (std::size_t done = 0; !err && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  // The fsync above covers the record's contents; its name in the folder needs this one.
  if (!err) err = sync_folder(folder);
  if (err) {
    ::unlink(record.c_str());
    ::close(fd);
    return err;
  }
  locked = fd;
  return 0;
}

void tidy_folder(const std::filesystem::path& folder) {
  // Collected first, so the folder is not changed while it is being iterated.
  std::vector<std::pair<std::filesystem::path, BesideName>> records, leftovers;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    auto name = parse_beside_name(entry.path().filename().string());
    if (name) (name->kind == "pair" ? records : leftovers).emplace_back(entry.path(), std::move(*name));
  }
  // Records first: the files they name must still be there. Each is held
  // while it is dealt with, so two starts never carry out the same one.
  for (const auto& [path, name] : records) {
    const int fd = claim_leftover(path, name);
    if (fd < 0) continue;
    carry_out(folder, path);
    ::close(fd);
  }
  for (const auto& [path, name] : leftovers) {
    // Temps that a record has just renamed are no longer at this path, so the claim fails and they
    // are passed over.
    const int fd = claim_leftover(path, name);
    if (fd < 0) continue;
    ::unlink(path.c_str());
    ::close(fd);
  }
}

}  // namespace console::detail
