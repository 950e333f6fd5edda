#pragma once
// The lines of program.bat, as the disk's command procedure understands them.
#include <string>
#include <string_view>

// kDiskPrograms, the programs of this disk: nothing else is ever started.
#include "disk_programs.h"

namespace tr5 {

inline constexpr std::string_view kBadCommand = "Comando o nome di file non valido";

enum class CommandKind {
  nothing,  // empty line, REM, label, ECHO ON/OFF
  echo,     // show `text`
  program,  // run the disk program `text`
  again,    // "tr5": the cycle starts again
  type,     // show the disk file `text`
  refused,  // anything else: bad command or file name
};

struct BatchCommand {
  CommandKind kind = CommandKind::nothing;
  std::string text;
};

BatchCommand parse_batch_line(std::string_view line);

// The disk's programs as a sentence names them: "menu, prevo, ... or letfermo".
std::string disk_program_names();

// A plain file name of the disk folder: no path, no drive, no blanks.
bool is_plain_file_name(std::string_view name);

// ASCII letters in lower case: commands and file names are the same in
// either case.
std::string lower(std::string_view s);

}  // namespace tr5
