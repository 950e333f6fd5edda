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
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

bool read_small_file(const std::filesystem::path& path, std::string& bytes) {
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
  if (start != text.size() || lines.size() < 3 || lines.front() != kHeading || lines.back() != kEnd) return {};
  std::vector<PlannedRename> renames;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const auto tab = lines[i].find('\t');
    if (tab == std::string::npos) return {};
    PlannedRename r{lines[i].substr(0, tab), lines[i].substr(tab + 1)};
    const auto temp = parse_beside_name(r.temp);
    if (!plain_name(r.target) || !plain_name(r.temp) || !temp || temp->kind != "tmp") return {};
    renames.push_back(std::move(r));
  }
  return renames;
}

namespace {

void carry_out(const std::filesystem::path& folder, const std::filesystem::path& record) {
  std::string text;
  if (!read_small_file(record, text)) text.clear();
  for (const PlannedRename& r : parse_pair_record(text)) {
    struct stat st {};
    const auto temp = folder / r.temp;
    if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)::rename(temp.c_str(), (folder / r.target).c_str());
  }
  (void)sync_folder(folder);
  ::unlink(record.c_str());
}

}  // namespace

int write_pair_record(const std::filesystem::path& folder, const std::string& first_target,
                      const std::vector<PlannedRename>& renames, std::filesystem::path& record) {
  std::string text = std::string(kHeading) + "\n";
  for (const PlannedRename& r : renames) text += r.temp + "\t" + r.target + "\n";
  text += std::string(kEnd) + "\n";
  record = folder / beside_name(first_target, "pair");
  const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int err = 0;
  for (std::size_t done = 0; !err && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err) err = sync_folder(folder);
  if (err) ::unlink(record.c_str());
  return err;
}

void tidy_folder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> records, leftovers;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const auto name = parse_beside_name(entry.path().filename().string());
    if (!name || process_alive(name->writer)) continue;
    (name->kind == "pair" ? records : leftovers).push_back(entry.path());
  }
  // Records first: the files they name must still be there.
  for (const auto& record : records) carry_out(folder, record);
  for (const auto& file : leftovers) ::unlink(file.c_str());
}

}  // namespace console::detail
