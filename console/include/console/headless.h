#pragma once
// What the headless display keeps of a run, for tests and tools: the
// snapshots taken so far and the tones sounded.
#include <string>
#include <string_view>
#include <vector>

#include "console/snapshot.h"

namespace console {

class Machine;

class HeadlessRecord {
 public:
  const std::vector<Snapshot>& snapshots() const { return snapshots_; }
  // The snapshot of that name (a later one of the same name replaces it).
  const Snapshot* find_snapshot(std::string_view name) const;
  // Every tone sounded, as "frequency ticks" (see tone_log_line).
  const std::vector<std::string>& sound_log() const { return sound_log_; }

  void keep(Snapshot snapshot);
  void log_tone(std::string line) { sound_log_.push_back(std::move(line)); }

 private:
  std::vector<Snapshot> snapshots_;
  std::vector<std::string> sound_log_;
};

// The record of a machine on the headless display. Throws
// std::invalid_argument for a machine on another display.
const HeadlessRecord& headless_record(const Machine& machine);

}  // namespace console
