/*
 * Turns one line of text, from the batch file or from --run, into a BatchCommand, and runs nothing
 * itself. parse_batch_line trims the line and drops one leading '@', then looks at the first word
 * for REM, ECHO and TYPE, and at the whole line for tr5 and the programs. What matches none of
 * these comes back as refused. No state is kept between calls.
 */
#include "batch.h"

#include <algorithm>

namespace tr5 {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result points into the caller's text, so it lasts only as long as that text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string lower(std::string_view s) {
  std::string out(s);
  // Plain ASCII arithmetic, free of the locale: bytes above 127 pass unchanged.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return out;
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\: \t") == std::string_view::npos;
}

std::string disk_program_names() {
  std::string names;
  for (std::size_t i = 0; i < kDiskPrograms.size(); ++i)
    names += std::string(i == 0 ? "" : i + 1 == kDiskPrograms.size() ? " or " : ", ") + std::string(kDiskPrograms[i]);
  return names;
}

BatchCommand parse_batch_line(std::string_view raw) {
  std::string_view line = trim(raw);
  if (!line.empty() && line.front() == '@') line = trim(line.substr(1));
  if (line.empty() || line.front() == ':') return {};
  // The command word ends at a blank, as the system splits it; ECHO also at a dot.
  const std::size_t end = line.find_first_of(" \t.");
  const std::string word = lower(line.substr(0, end));
  const std::string_view rest = end == std::string_view::npos ? std::string_view{} : line.substr(end);

  if (word == "rem") return {};
  if (word == "echo") {
    // "ECHO  hi" with two blanks shows " hi"; "ECHO." shows an empty line.
    const std::string_view text = rest.empty() ? rest : rest.substr(1);  // one separator belongs to ECHO
    const std::string state = lower(trim(text));
    // "ECHO on" shows nothing, but "ECHO.on" shows "on".
    if (rest.empty() || (rest.front() != '.' && (state == "on" || state == "off"))) return {};
    return {CommandKind::echo, std::string(text)};
  }
  const std::string whole = lower(line);
  if (word == "type") {
    const std::string_view name = trim(rest);
    if (!rest.empty() && rest.front() != '.' && is_plain_file_name(name)) return {CommandKind::type, std::string(name)};
    return {CommandKind::refused, {}};
  }
  if (whole == "tr5") return {CommandKind::again, {}};
  // The whole line has to match, so "menu x" is refused rather than run without its argument.
  for (std::string_view program : kDiskPrograms)
    if (whole == program) return {CommandKind::program, std::string(program)};
  return {CommandKind::refused, {}};
}

}  // namespace tr5
