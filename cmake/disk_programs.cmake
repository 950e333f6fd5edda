# The disk's programs. Each is the folder of its name (NAME/CMakeLists.txt
# calling tr5_add_program, NAME/src/NAME.h declaring NAME::run); everything
# that names them reads this list: the build, the programs tr5 may start,
# the page's table, the package and its check. A sixth program is its
# folder plus its name here (and its words in the manual and docs/usage.md,
# which a test checks).
set(TR5_DISK_PROGRAMS menu prevo elemquiz plotfrac letfermo)

set(TR5_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

# tr5's table of the programs it may start, and the page's table of their
# entries: headers in TR5_GENERATED_DIR.
function(tr5_write_program_tables)
  list(LENGTH TR5_DISK_PROGRAMS count)
  set(names "")
  set(includes "")
  set(entries "")
  foreach(program ${TR5_DISK_PROGRAMS})
    string(APPEND names "\"${program}\", ")
    string(APPEND includes "#include \"${program}.h\"\n")
    string(APPEND entries "    {\"${program}\", ${program}::run},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${TR5_GENERATED_DIR}/disk_programs.h CONTENT
"#pragma once
// The disk's programs, from TR5_DISK_PROGRAMS (cmake/disk_programs.cmake).
#include <array>
#include <string_view>

namespace tr5 {

inline constexpr std::array<std::string_view, ${count}> kDiskPrograms = {${names}};

}  // namespace tr5
")
  file(CONFIGURE OUTPUT ${TR5_GENERATED_DIR}/disk_program_entries.h CONTENT
"#pragma once
// The entry of each program of the disk, from TR5_DISK_PROGRAMS
// (cmake/disk_programs.cmake), for a build that runs them in one process.
#include <string_view>

#include \"console/machine.h\"
${includes}
namespace tr5 {

struct ProgramEntry {
  std::string_view name;
  int (*run)(console::Machine&);
};

inline constexpr ProgramEntry kProgramEntries[] = {
${entries}};

}  // namespace tr5
")
  # For the scripts: one name a line.
  list(JOIN TR5_DISK_PROGRAMS "\n" lines)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/disk_programs.txt CONTENT "${lines}\n")
endfunction()
tr5_write_program_tables()
