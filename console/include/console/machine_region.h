#pragma once
// The machine state that tr5 shares with the programs it starts: an
// anonymous memory file that outlives each program of the cycle and goes
// with the last process that holds it, so nothing is ever left behind. tr5
// hands it on by descriptor (TR5_MACHINE=number), and its key script too.
#include <cstddef>
#include <string>

#include "console/state.h"

namespace console {

class MachineRegion {
 public:
  // A fresh region for tr5, all of it allocated now (a full memory says so
  // here instead of killing the machine later) and its size sealed. Throws
  // std::runtime_error with a clear message.
  static MachineRegion create();
  // Attaches to the region a running tr5 handed on. Refused, with a clear
  // message, when it is no machine region, belongs to another version, its
  // owner is gone, or a field is out of range. A program that attaches
  // ends with its owner.
  static MachineRegion attach(int fd);

  MachineRegion(MachineRegion&& other) noexcept;
  MachineRegion& operator=(MachineRegion&& other) noexcept;
  MachineRegion(const MachineRegion&) = delete;
  MachineRegion& operator=(const MachineRegion&) = delete;
  ~MachineRegion();

  MachineState& state() { return *static_cast<MachineState*>(map_); }
  // The descriptor to hand on (-1 for an attached region).
  int fd() const { return fd_; }
  // Marks this process as the owner, once the state is reset.
  void own();

 private:
  MachineRegion(void* map, int fd) : map_(map), fd_(fd) {}
  void* map_ = nullptr;
  int fd_ = -1;
};

// Why a region's contents cannot be trusted (every field a program or a
// display reads is checked against its range), or empty when they can.
std::string validate_region(const MachineState& state);
// The same for raw bytes: a region is exactly sizeof(MachineState) of them.
std::string validate_region(const void* bytes, std::size_t size);

// The key script tr5 read, sealed in an anonymous file so that every
// program of the cycle plays the very same text.
class HandedKeyScript {
 public:
  explicit HandedKeyScript(const std::string& text);
  HandedKeyScript(const HandedKeyScript&) = delete;
  HandedKeyScript& operator=(const HandedKeyScript&) = delete;
  ~HandedKeyScript();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The largest key script read, as every reader of the disk stops at 64 MB.
inline constexpr std::size_t kLargestKeyScript = 64u << 20;

// The key script in `file` (nothing for an empty name). Throws
// std::runtime_error with a clear message when it cannot be read, is
// neither a regular file nor a pipe, or is larger than kLargestKeyScript.
std::string read_key_script_file(const std::string& file);

// The text of a handed key script. Throws std::runtime_error when the
// descriptor is not one (not sealed against change).
std::string read_handed_key_script(int fd);

}  // namespace console
