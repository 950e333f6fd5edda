#include "console/machine_region.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace console {
namespace {

void* map_region(const std::string& path, bool create) {
  const int flags = create ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDWR;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open the machine region " + path + ": " + std::strerror(errno));
  const std::size_t size = sizeof(MachineState);
  if (create && ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot size the machine region " + path);
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < size) {
    ::close(fd);
    throw std::runtime_error("the machine region " + path + " is not a machine");
  }
  void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) throw std::runtime_error("cannot map the machine region " + path);
  return map;
}

}  // namespace

MachineRegion MachineRegion::create(const std::string& path) {
  return MachineRegion(map_region(path, true), sizeof(MachineState));
}

MachineRegion MachineRegion::attach(const std::string& path) {
  MachineRegion region(map_region(path, false), sizeof(MachineState));
  const MachineState& s = region.state();
  if (s.magic != kStateMagic || s.layout_version != kStateLayout)
    throw std::runtime_error("the machine region " + path + " belongs to another version");
  return region;
}

MachineRegion::MachineRegion(MachineRegion&& other) noexcept
    : map_(std::exchange(other.map_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MachineRegion& MachineRegion::operator=(MachineRegion&& other) noexcept {
  if (this != &other) {
    if (map_) ::munmap(map_, size_);
    map_ = std::exchange(other.map_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MachineRegion::~MachineRegion() {
  if (map_) ::munmap(map_, size_);
}

}  // namespace console
