#pragma once
// Files put in place together (a figure's picture and its parameters). Each
// file is first written whole beside its target and synced; then a record
// listing the renames (".NAME.pairPID-N", ended by "end") is written and
// synced; then the renames are done and the record is removed. A process
// killed before the record is complete leaves only files beside the targets,
// which the next start removes: the old files stay. One killed after it
// leaves the record, which the next start carries out: all the files are new.
// The files keep their names and formats, so any other reader reads them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace console::detail {

struct PlannedRename {
  std::string temp;    // names inside the folder
  std::string target;
};

// Writes the record of `renames` beside `first_target`, synced with its
// folder, and gives its path and a descriptor that holds its writer's lock
// (the caller closes it once the record is removed, or left to the next
// start). 0 or errno.
int write_pair_record(const std::filesystem::path& folder, const std::string& first_target,
                      const std::vector<PlannedRename>& renames, std::filesystem::path& record, int& locked);

// The renames of a complete record's text, each inside the folder and from
// a file written beside its target; nothing for an incomplete or foreign one.
std::vector<PlannedRename> parse_pair_record(std::string_view text);

// What a start does in a disk folder: carries out the complete records whose
// writer's lock is free, then removes the other leftovers whose lock is free
// (files beside a target, incomplete records). What a writer still holds stays.
void tidy_folder(const std::filesystem::path& folder);

// Tests: called with 1, 2, ... after each step of putting files in place together.
extern void (*pair_step_hook)(int step);

}  // namespace console::detail
