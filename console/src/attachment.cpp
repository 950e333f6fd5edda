/*
 * Collects the descriptor numbers passed in through three environment variables. An unset or empty
 * variable gives -1; a value that is not the number of an open descriptor throws
 * std::invalid_argument.
 */
#include "console/attachment.h"

#include <fcntl.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace console {
namespace {

// A descriptor tr5 handed on: a number of one that is open.
int descriptor(const char* name) {
  const char* set = std::getenv(name);
  const std::string value = set ? set : "";
  if (value.empty()) return -1;
  // Nine digits always fit an int, so stoi cannot throw out_of_range on a long value.
  const bool digits = value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos;
  const int fd = digits ? std::stoi(value) : -1;
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0)
    throw std::invalid_argument(std::string(name) + " must be the number of a descriptor tr5 handed on, not '" +
                                value + "'");
  return fd;
}

}  // namespace

Attachment attachment_from_environment() {
  Attachment a;
  a.machine_fd = descriptor("TR5_MACHINE");
  a.keys_fd = descriptor("TR5_KEY_SCRIPT_FD");
  a.record_fd = descriptor("TR5_RECORD_FD");
  return a;
}

}  // namespace console
