#pragma once
// The machine state that tr5 shares with the programs it starts: a region of
// memory that outlives each program of the cycle.
#include <cstddef>
#include <string>

#include "console/state.h"

namespace console {

class MachineRegion {
 public:
  // Makes a fresh region at `path` (tr5).
  static MachineRegion create(const std::string& path);
  // Attaches to the region a running tr5 made. Throws std::runtime_error
  // with a clear message when it is not one.
  static MachineRegion attach(const std::string& path);

  MachineRegion(MachineRegion&& other) noexcept;
  MachineRegion& operator=(MachineRegion&& other) noexcept;
  MachineRegion(const MachineRegion&) = delete;
  MachineRegion& operator=(const MachineRegion&) = delete;
  ~MachineRegion();

  MachineState& state() { return *static_cast<MachineState*>(map_); }

 private:
  MachineRegion(void* map, std::size_t size) : map_(map), size_(size) {}
  void* map_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace console
