#include "cycle.h"

#include <cstdio>

#include "batch.h"

namespace tr5 {
namespace {

bool powered_off(console::Machine& m) { return m.state().power_off.load() != 0; }

void show_line(console::Machine& m, std::string_view text) { m.screen().print_line(text); }

}  // namespace

void type_file(console::Machine& m, const std::string& name) {
  std::string bytes;
  try {
    bytes = m.disk().read_bytes(name);
  } catch (const console::Failure& f) {
    show_line(m, console::error_message(f.code()));
    return;
  }
  // TYPE stops at the end-of-file mark and expands tabs to every 8th column.
  if (const auto eof = bytes.find('\x1a'); eof != std::string::npos) bytes.resize(eof);
  console::Screen& s = m.screen();
  std::string line;
  auto flush = [&] {
    s.print_codes(line);
    s.line_end();
    line.clear();
  };
  for (char c : bytes) {
    if (c == '\n')
      flush();
    else if (c == '\r')
      continue;
    else if (c == '\t')
      line.append(8 - line.size() % 8, ' ');
    else
      line += c;
  }
  if (!line.empty()) flush();
}

std::vector<std::string> read_batch_file(console::Machine& m, bool& found) {
  std::vector<std::string> lines;
  found = false;
  try {
    if (!m.disk().exists("program.bat")) return lines;
    console::InputFile file = m.disk().open_input("program.bat");
    while (!file.at_end()) lines.push_back(file.read_line());
    file.close();
    found = true;
  } catch (const console::Failure&) {
    lines.clear();
  }
  return lines;
}

BatchOutcome run_batch(console::Machine& m, const std::vector<std::string>& lines, const ProgramRunner& runner) {
  for (const std::string& line : lines) {
    const BatchCommand command = parse_batch_line(line);
    switch (command.kind) {
      case CommandKind::nothing: break;
      case CommandKind::echo: show_line(m, command.text); break;
      case CommandKind::type: type_file(m, command.text); break;
      case CommandKind::refused: show_line(m, kBadCommand); break;
      case CommandKind::again: return {BatchEnd::again, 0};  // a batch file called by name does not come back
      case CommandKind::program: {
        const ChildResult r = runner(command.text);
        if (r.kind == ChildResult::not_started) show_line(m, kBadCommand);
        if (r.kind == ChildResult::exited && r.status == kScriptUsedUp) return {BatchEnd::halted, kScriptUsedUp};
        if (powered_off(m)) return {BatchEnd::halted, r.kind == ChildResult::exited ? r.status : 0};
        break;  // a program that died leaves the rest of the batch file to run
      }
    }
  }
  return {BatchEnd::finished, 0};
}

int run_cycle(console::Machine& m, const ProgramRunner& runner) {
  for (;;) {
    const ChildResult launcher = runner("menu");
    if (launcher.kind == ChildResult::exited && launcher.status == kScriptUsedUp) return kScriptUsedUp;
    if (powered_off(m)) return 0;
    if (launcher.kind != ChildResult::exited || launcher.status != 0) {
      // Without the launcher there is no cycle; an old program.bat is not run.
      if (launcher.kind == ChildResult::not_started) show_line(m, kBadCommand);
      std::fprintf(stderr, "tr5: the menu did not end normally (%s %d)\n",
                   launcher.kind == ChildResult::died ? "signal" : "status", launcher.status);
      return 1;
    }
    bool found = false;
    const std::vector<std::string> lines = read_batch_file(m, found);
    if (!found) {
      show_line(m, kBadCommand);
      return 0;
    }
    const BatchOutcome outcome = run_batch(m, lines, runner);
    if (outcome.end == BatchEnd::halted) return outcome.status;
    if (outcome.end == BatchEnd::finished) return 0;
  }
}

int run_disk(console::Machine& m, const ProgramRunner& runner) {
  return console::run_on(m, [&](console::Machine& machine) {
    const int status = run_cycle(machine, runner);
    if (status == kScriptUsedUp) throw console::MachineHalt{status};
    // The farewell stays in view until a key, as the system prompt kept it there.
    if (status == 0 && machine.settings().display != console::DisplayKind::headless) machine.keyboard().wait();
    return status;
  });
}

}  // namespace tr5
