#include "cycle.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "batch.h"
#include "console/machine_region.h"

namespace tr5 {
namespace {

// A bad command stays in view as long as the hand-over's pause shows the
// loading box, or until a key, which goes with it.
constexpr double kBadCommandPause = 2;

void show_line(console::Machine& m, std::string_view text) { m.screen().print_line(text); }

void show_bad_command(console::Machine& m) {
  show_line(m, kBadCommand);
  m.keyboard().wait_for(kBadCommandPause);
}

// Waits for a key pressed from now on, not one typed before.
void wait_for_new_key(console::Machine& m) {
  m.keyboard().flush();
  m.keyboard().wait();
}

// tr5's own word while it owns the screen: on a text screen of its own
// (whatever the program left, a picture or 40 columns), and on standard
// error, with the key that goes on.
void tell(console::Machine& m, const std::string& text, std::string_view key_does) {
  std::fprintf(stderr, "tr5: %s\n", text.c_str());
  console::Screen& s = m.screen();
  s.set_mode(console::VideoMode::text80);
  s.color(7, 0);
  s.clear();
  s.locate(1, 1);
  show_line(m, "tr5: " + text);
  show_line(m, key_does);
  wait_for_new_key(m);
}

// How a program that did not end normally ended, in tr5's words.
std::string how_it_ended(const std::string& program, const ChildResult& r) {
  switch (r.kind) {
    case ChildResult::not_started: return program + " could not be started";
    case ChildResult::died: {
      const char* name = r.status > 0 ? ::strsignal(r.status) : nullptr;
      return program + " was ended by signal " + std::to_string(r.status) + (name ? " (" + std::string(name) + ")" : "");
    }
    case ChildResult::exited: break;
  }
  return program + " did not end normally (status " + std::to_string(r.status) + ")";
}

// A program may leave the shared machine in any state: one tr5 cannot show is
// refused before anything is drawn from it, and the machine is made blank
// again so that nothing on the way out draws from it either.
void check_machine_after(console::Machine& m, const std::string& program) {
  const std::string why = console::validate_region(m.state());
  if (why.empty()) return;
  const console::BiosData bios = m.bios();
  console::reset_state(m.state(), bios.memory_kb, m.settings().mono_adapter);
  throw std::runtime_error(program + " left the machine damaged (" + why + ")");
}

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
    found = true;
    console::InputFile file = m.disk().open_input("program.bat");
    while (!file.at_end()) lines.push_back(file.read_line());
    file.close();
  } catch (const console::Failure& f) {
    // There but not readable (a FIFO, a folder): said, and nothing run.
    show_line(m, console::error_message(f.code()));
    lines.clear();
  }
  return lines;
}

namespace {

BatchOutcome run_commands(console::Machine& m, const std::vector<BatchCommand>& commands, const ProgramRunner& runner) {
  for (const BatchCommand& command : commands) {
    switch (command.kind) {
      case CommandKind::nothing: break;
      case CommandKind::echo: show_line(m, command.text); break;
      case CommandKind::type: type_file(m, command.text); break;
      case CommandKind::refused: show_bad_command(m); break;
      case CommandKind::again: return {BatchEnd::again, 0};  // a batch file called by name does not come back
      case CommandKind::program: {
        const ChildResult r = runner(command.text);
        check_machine_after(m, command.text);
        if (r.kind == ChildResult::not_started) show_bad_command(m);
        if (r.kind == ChildResult::exited && r.status == kScriptUsedUp) return {BatchEnd::halted, kScriptUsedUp};
        if (m.switched_off()) return {BatchEnd::halted, r.kind == ChildResult::exited ? r.status : 0};
        // A program's own failure message (status 1) stays until a key, as
        // does tr5's word on any other end; then the batch file goes on.
        if (r.kind == ChildResult::exited && r.status == 1)
          wait_for_new_key(m);
        else if (r.kind == ChildResult::died || (r.kind == ChildResult::exited && r.status != 0))
          tell(m, how_it_ended(command.text, r), "Press a key to go on.");
        break;
      }
    }
  }
  return {BatchEnd::finished, 0};
}

// The round of the batch file the menu writes when it hands over to
// `program`; a name that is not a program of the disk is a bad command,
// never any other command.
std::vector<BatchCommand> handed_over_to(const std::string& program) {
  BatchCommand run = parse_batch_line(program);
  if (run.kind != CommandKind::program) run = {CommandKind::refused, {}};
  return {parse_batch_line("ECHO Ancora un attimo"), run, {CommandKind::again, {}}};
}

}  // namespace

BatchOutcome run_batch(console::Machine& m, const std::vector<std::string>& lines, const ProgramRunner& runner) {
  std::vector<BatchCommand> commands;
  for (const std::string& line : lines) commands.push_back(parse_batch_line(line));
  return run_commands(m, commands, runner);
}

int run_cycle(console::Machine& m, const ProgramRunner& runner, const std::string& first_program) {
  if (!first_program.empty()) {
    const BatchOutcome outcome = run_commands(m, handed_over_to(first_program), runner);
    if (outcome.end == BatchEnd::halted) return outcome.status;
    if (outcome.end == BatchEnd::finished) return 0;
  }
  for (;;) {
    const ChildResult launcher = runner("menu");
    check_machine_after(m, "menu");
    if (launcher.kind == ChildResult::exited && launcher.status == kScriptUsedUp) return kScriptUsedUp;
    if (m.switched_off()) return 0;
    if (launcher.kind != ChildResult::exited || launcher.status != 0) {
      // Without the launcher there is no cycle; an old program.bat is not run.
      if (launcher.kind == ChildResult::not_started) show_line(m, kBadCommand);
      tell(m, how_it_ended("the menu", launcher), "Press a key to end.");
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

int run_disk(console::Machine& m, const ProgramRunner& runner, const std::string& first_program) {
  int status = 0;
  const int ended = console::run_on(m, [&](console::Machine& machine) {
    status = run_cycle(machine, runner, first_program);
    if (status == kScriptUsedUp) throw console::MachineHalt{status};
    // The farewell stays in view until a key, as the system prompt kept it there.
    if (status == 0 && machine.settings().display != console::DisplayKind::headless) machine.keyboard().wait();
    // A cycle that ended badly has said why and had its key: the machine
    // itself ends normally.
    return 0;
  });
  return ended != 0 ? ended : status;
}

}  // namespace tr5
