#pragma once
// The disk's cycle: the launcher, then its batch file, again and again.
#include <functional>
#include <string>
#include <vector>

#include "console/machine.h"

namespace tr5 {

struct ChildResult {
  enum Kind { exited, died, not_started } kind = not_started;
  int status = 0;  // exit status, or the signal that ended it
};

// Starts one program of the disk and waits for it to end.
using ProgramRunner = std::function<ChildResult(const std::string& name)>;

// Exit status of a program whose key script ran out: ends everything at once.
inline constexpr int kScriptUsedUp = 3;

enum class BatchEnd { finished, again, halted };

struct BatchOutcome {
  BatchEnd end = BatchEnd::finished;
  int status = 0;
};

// Runs the lines of a batch file on the machine's screen.
BatchOutcome run_batch(console::Machine& m, const std::vector<std::string>& lines, const ProgramRunner& runner);

// Shows a text file of the disk folder, as TYPE does.
void type_file(console::Machine& m, const std::string& name);

// The lines of program.bat; none when it is missing (`found` false) or
// cannot be read (the failure's message shown).
std::vector<std::string> read_batch_file(console::Machine& m, bool& found);

// menu, program.bat, and round again while the batch file says "tr5".
// With `first_program`, the cycle starts with the round the menu's
// hand-over to it would start (a name not of the disk is a bad command).
int run_cycle(console::Machine& m, const ProgramRunner& runner, const std::string& first_program = {});

// The cycle as tr5 runs it on its own machine, whatever starts the
// programs: a used-up key script halts the machine, and the farewell stays
// in view until a key on a display someone looks at. The exit status.
int run_disk(console::Machine& m, const ProgramRunner& runner, const std::string& first_program = {});

}  // namespace tr5
