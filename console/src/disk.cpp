#include "console/disk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "console/cp437.h"
#include "console/machine.h"
#include "console/numbers.h"

namespace console {
namespace {

constexpr std::size_t kLargestFile = 64u << 20;
constexpr char kEndOfFile = 0x1A;  // files of the old machine may end with Ctrl-Z

bool valid_name(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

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

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// ---- InputFile ------------------------------------------------------------

InputFile::InputFile(std::string name, std::string bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {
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
  pos_ = end;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  return cp437::to_utf8(line);
}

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

std::string InputFile::read_item() {
  while (pos_ < bytes_.size() && (is_blank(bytes_[pos_]) || is_line_end(bytes_[pos_]))) ++pos_;
  if (at_end()) throw Failure(error::input_past_end, name_);
  std::string item;
  if (bytes_[pos_] == '"') {
    std::size_t close = bytes_.find('"', pos_ + 1);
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
  std::filesystem::path target;
  std::filesystem::path temp;
  int fd = -1;
  std::string data;

  void abandon() {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
      ::unlink(temp.c_str());
    }
  }

  void commit() {
    if (fd < 0) return;
    const char* p = data.data();
    std::size_t left = data.size();
    int err = 0;
    while (left > 0) {
      ssize_t n = ::write(fd, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    fd = -1;
    if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
      ::unlink(temp.c_str());
      throw Failure(error_from_errno(err), target.filename().string());
    }
  }
};

OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    if (impl_) {
      impl_->disk->closed(impl_.get());
      impl_->abandon();
    }
    impl_ = std::move(other.impl_);
  }
  return *this;
}

OutputFile::~OutputFile() {
  if (impl_) {
    impl_->disk->closed(impl_.get());
    impl_->abandon();
  }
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

void OutputFile::close() {
  if (!impl_) return;
  auto impl = std::move(impl_);
  impl->disk->closed(impl.get());
  impl->commit();
}

// ---- Disk -----------------------------------------------------------------

Disk::Disk(Machine& machine, std::filesystem::path directory)
    : machine_(machine), directory_(std::move(directory)) {}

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

bool Disk::exists(std::string_view name) {
  if (!valid_name(name)) return false;
  std::error_code ec;
  auto p = resolve(name);
  return std::filesystem::is_regular_file(p, ec);
}

std::string Disk::read_bytes(std::string_view name) {
  auto path = resolve(name);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) machine_.fail(error::bad_file_name, std::string(name));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) machine_.fail(error_from_errno(errno), std::string(name));
  std::string bytes;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    bytes.append(buf, n);
    if (bytes.size() > kLargestFile) {
      std::fclose(f);
      machine_.fail(error::device_io_error, std::string(name) + ": too large");
    }
  }
  bool bad = std::ferror(f) != 0;
  int err = errno;
  std::fclose(f);
  if (bad) machine_.fail(error_from_errno(err), std::string(name));
  return bytes;
}

InputFile Disk::open_input(std::string_view name) { return InputFile(std::string(name), read_bytes(name)); }

OutputFile Disk::create(std::string_view name) {
  auto target = resolve(name);
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) machine_.fail(error::bad_file_name, std::string(name));
  auto impl = std::make_unique<OutputFile::Impl>();
  impl->disk = this;
  impl->target = target;
  static unsigned counter = 0;
  impl->temp = directory_ / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                             std::to_string(++counter));
  impl->fd = ::open(impl->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (impl->fd < 0) machine_.fail(error_from_errno(errno), std::string(name));
  OutputFile file;
  file.impl_ = std::move(impl);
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

void Disk::close_all() {
  // Written out in the order they were opened; the handles become empty.
  auto files = open_;
  open_.clear();
  for (auto* f : files) {
    f->commit();
  }
}

}  // namespace console
