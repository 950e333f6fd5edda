#include "console/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/cp437.h"
#include "console/machine.h"

namespace console {

namespace {
constexpr std::size_t kPrinterColumns = 80;
constexpr const char* kDiskPrinterFile = "stampante.txt";

// The letters as an editor reads them; control codes stay the printer's.
std::string printer_utf8(const std::string& cp437_line) {
  std::string out;
  for (char c : cp437_line) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F)
      out.push_back(c);
    else
      cp437::append_utf8(out, cp437::to_unicode(code));
  }
  return out;
}

// The disk folder's printer file is ours: never reached through a link, and
// only a regular file. A file the user names is theirs to point anywhere.
int open_printer_file(const std::string& path, bool users_own) {
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  if (users_own) return ::open(path.c_str(), flags, 0644);
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

Printer::Printer(Machine& machine) : machine_(machine) {}

void Printer::emit(const std::string& cp437_line) {
  const Settings& settings = machine_.settings();
  if (settings.printer == "off") machine_.fail(error::printer_not_ready);
  const bool users_own = !settings.printer.empty();
  const std::string path = users_own ? settings.printer : (machine_.disk().directory() / kDiskPrinterFile).string();
  const int fd = open_printer_file(path, users_own);
  if (fd < 0) machine_.fail(error::printer_not_ready, path);
  const std::string out =
      (settings.printer_encoding == PrinterEncoding::cp437 ? cp437_line : printer_utf8(cp437_line)) + "\r\n";
  // One write a line, so a line is never torn by a kill; what a full disk
  // cut short is taken back, so the file always ends on a line end.
  const off_t start = ::lseek(fd, 0, SEEK_END);
  std::size_t done = 0;
  int err = 0;
  while (done < out.size()) {
    const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (done != out.size() && done > 0 && start >= 0 && ::ftruncate(fd, start) != 0 && !err) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err) return;
  // A printer file that cannot grow is a printer out of paper.
  const bool full = err == ENOSPC || err == EFBIG || err == EDQUOT;
  machine_.fail(full ? error::out_of_paper : error::device_io_error, path);
}

void Printer::print(std::string_view utf8) {
  if (machine_.settings().printer == "off") machine_.fail(error::printer_not_ready);
  line_ += cp437::from_utf8(utf8);
  while (line_.size() > kPrinterColumns) {
    emit(line_.substr(0, kPrinterColumns));
    line_.erase(0, kPrinterColumns);
  }
}

void Printer::print_line(std::string_view utf8) {
  print(utf8);
  line_end();
}

void Printer::line_end() {
  std::string line;
  line.swap(line_);
  emit(line);
}

void Printer::tab(int column) {
  if (machine_.settings().printer == "off") machine_.fail(error::printer_not_ready);
  if (column < 1) column = 1;
  if (column > static_cast<int>(kPrinterColumns)) column = static_cast<int>(kPrinterColumns);
  if (line_.size() >= static_cast<std::size_t>(column)) line_end();
  line_.append(column - 1 - line_.size(), ' ');
}

}  // namespace console
