/*
 * Drives run_batch, type_file and run_cycle inside the test process, on a headless machine with a
 * scratch disk. FakeRunner stands in for starting programs: it notes each name and returns the
 * result the test has set, and may first write files or draw as a program would. The tests then
 * compare the names started, the rows on the screen and the end or status returned. Waits for a
 * key are answered by the key script given to Scratch.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "batch.h"
#include "console/headless.h"
#include "console/testing.h"
#include "cycle.h"

namespace {

// tr5's own machine on a scratch disk.
struct Scratch {
  // `keys`: the script of tr5's own machine, for the keys that go on.
  explicit Scratch(const std::string& keys = {}) : machine(&tr5.open(keys)), path(tr5.disk().path()) {}
  // Usable in the middle of a run too: a fake menu leaves its program.bat this way.
  void write(const std::string& name, const std::string& bytes) const { tr5.disk().write(name, bytes); }
  // Row and columns count from 1. Trailing blanks are cut, so a blank row compares equal to "".
  std::string row(int r) const {
    std::string out;
    for (int c = 1; c <= 80; ++c) out += static_cast<char>(machine->screen().char_at(r, c));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  // Must stay the first member: the constructor fills machine and path from it, and members are
  // initialized in the order they are declared.
  console::testing::HeadlessProgram tr5{"tr5", {}};
  console::Machine* machine;
  std::filesystem::path path;
};

// Records what would have been started, and answers as told.
struct FakeRunner {
  // In order, repeats included; a name goes in before the answer is made, so programs that die or
  // cannot be started are listed too.
  std::vector<std::string> started;
  std::function<tr5::ChildResult(const std::string&)> answer = [](const std::string&) {
    return tr5::ChildResult{tr5::ChildResult::exited, 0};
  };
  // The returned function holds a pointer to this object, so the FakeRunner must outlive the run.
  // It reads `answer` at each call.
  tr5::ProgramRunner runner() {
    return [this](const std::string& name) {
      started.push_back(name);
      return answer(name);
    };
  }
};

TEST(RunBatch, StartsOnlyTheDiskProgramsAndRefusesTheRest) {
  Scratch s;
  s.write("addio.txt", "Ciao\r\n");
  FakeRunner fake;
  const tr5::BatchOutcome outcome = tr5::run_batch(
      *s.machine,
      {"ECHO Ancora un attimo", "clinico", "prevo", "/bin/sh", "PREVO", "prevo -x", "..\\menu", "Type addio.txt"},
      fake.runner());
  EXPECT_EQ(outcome.end, tr5::BatchEnd::finished);
  // PREVO arrives in lower case, and "prevo -x" is refused whole instead of being started without
  // its argument.
  EXPECT_EQ(fake.started, (std::vector<std::string>{"prevo", "prevo"}));
  const std::string bad(tr5::kBadCommand);
  EXPECT_EQ(s.row(1), "Ancora un attimo");
  EXPECT_EQ(s.row(2), bad);
  EXPECT_EQ(s.row(3), bad);
  EXPECT_EQ(s.row(4), bad);
  EXPECT_EQ(s.row(5), bad);
  EXPECT_EQ(s.row(6), "Ciao");
}

// The line "tr5" ends the batch with `again`, so the prevo after it is never asked for.
TEST(RunBatch, CallingTr5StartsAgainAndDoesNotComeBack) {
  Scratch s;
  FakeRunner fake;
  const tr5::BatchOutcome outcome = tr5::run_batch(*s.machine, {"letfermo", "tr5", "prevo"}, fake.runner());
  EXPECT_EQ(outcome.end, tr5::BatchEnd::again);
  EXPECT_EQ(fake.started, (std::vector<std::string>{"letfermo"}));
}

TEST(RunBatch, AUsedUpScriptEndsAtOnceADeadProgramDoesNot) {
  // One key for each program that did not end normally, and one left over.
  Scratch s("snap plotfrac\nkey Space\nkey Space\nkey Space\nsnap left\n");
  FakeRunner fake;
  // One outcome of each sort: plotfrac dies by a signal, elemquiz ends with 2, prevo with 3 (the
  // used-up script), and the others, here letfermo, with 1.
  fake.answer = [](const std::string& name) {
    if (name == "plotfrac") return tr5::ChildResult{tr5::ChildResult::died, 11};
    if (name == "prevo") return tr5::ChildResult{tr5::ChildResult::exited, 3};
    if (name == "elemquiz") return tr5::ChildResult{tr5::ChildResult::exited, 2};
    return tr5::ChildResult{tr5::ChildResult::exited, 1};
  };
  const tr5::BatchOutcome outcome = tr5::run_batch(
      *s.machine, {"plotfrac", "letfermo", "ECHO dopo", "elemquiz", "prevo", "menu"}, fake.runner());
  // Status 3 stops the batch at once and is handed on in the outcome, so menu is not started.
  EXPECT_EQ(outcome.end, tr5::BatchEnd::halted);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(fake.started, (std::vector<std::string>{"plotfrac", "letfermo", "elemquiz", "prevo"}));
  // tr5's word on what happened, each on a screen of its own with the key
  // that goes on; a failed program's own message (status 1) only waits for the key
  const console::Snapshot& plotfrac = s.tr5.snap("plotfrac");
  // The last argument is the width to read, here the exact length of the expected text; change
  // both together.
  EXPECT_EQ(plotfrac.text_at(1, 1, 57), "tr5: plotfrac was ended by signal 11 (Segmentation fault)");
  EXPECT_EQ(plotfrac.text_at(2, 1, 21), "Press a key to go on.");
  // The screen is still the one made for elemquiz: "dopo" is gone from it, and prevo's status 3
  // adds nothing.
  EXPECT_EQ(s.row(1), "tr5: elemquiz did not end normally (status 2)");
  EXPECT_EQ(s.row(2), "Press a key to go on.");
  EXPECT_EQ(s.row(3), "");
  EXPECT_FALSE(s.tr5.has_snap("left"));  // all three keys were taken
}

TEST(RunBatch, TheWordOnADeadProgramIsATextScreenOfItsOwnNotPrintedOverItsPicture) {
  Scratch s("snap said\nkey Space\n");
  FakeRunner fake;
  // Draws on tr5's own machine, so the picture is on the screen when run_batch gets the result.
  fake.answer = [&](const std::string&) {
    // the program's last picture: a graphics screen with letters on it
    console::Screen& screen = s.machine->screen();
    screen.set_mode(console::VideoMode::graphics);
    screen.rectangle(0, 0, 319, 199, 2);
    screen.print_at(10, 5, "figura");
    return tr5::ChildResult{tr5::ChildResult::died, 9};
  };
  tr5::run_batch(*s.machine, {"plotfrac"}, fake.runner());
  const console::Snapshot& said = s.tr5.snap("said");
  EXPECT_EQ(said.mode, "text80");
  const std::string told = "tr5: plotfrac was ended by signal 9 (Killed)";
  // Padded to the full 80 columns, so anything left over from the picture in this row fails the
  // test.
  EXPECT_EQ(said.text_at(1, 1, 80), told + std::string(80 - told.size(), ' '));
  EXPECT_EQ(said.text_at(2, 1, 80), "Press a key to go on." + std::string(59, ' '));
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(said.text_at(row, 1, 80), std::string(80, ' ')) << row;
  EXPECT_EQ(said.attr_at(1, 1), 0x07);
}

TEST(RunBatch, AMissingProgramIsABadCommandInViewForTwoSecondsOrUntilAKey) {
  for (const std::string keys : {"", "wait 0.5\nkey Space\n"}) {
    Scratch s(keys);
    FakeRunner fake;
    fake.answer = [](const std::string&) { return tr5::ChildResult{tr5::ChildResult::not_started, 0}; };
    const double start = s.machine->clock().elapsed();
    // elemquiz is accepted but cannot be started, clinico is refused as a line; both end in the
    // same message and pause.
    tr5::run_batch(*s.machine, {"elemquiz", "clinico", "ECHO avanti"}, fake.runner());
    EXPECT_EQ(s.row(1), std::string(tr5::kBadCommand));
    EXPECT_EQ(s.row(2), std::string(tr5::kBadCommand));
    EXPECT_EQ(s.row(3), "avanti");
    // each bad command pauses; a key ends its pause and goes with it
    EXPECT_NEAR(s.machine->clock().elapsed() - start, keys.empty() ? 4 : 2.5, 0.01) << keys;
    EXPECT_TRUE(s.machine->keyboard().empty());
  }
}

TEST(TypeFile, ShowsCp437TextUpToTheEndMark) {
  Scratch s;
  // The literal is split after \x1a because the d of "dopo" is a hex digit and would be read as
  // part of the escape.
  s.write("addio.txt", "Arrivederci e grazie, citt\x85!\r\n\tfine\r\nultima\x1a" "dopo il segno");
  tr5::type_file(*s.machine, "ADDIO.TXT");
  // "Arrivederci e grazie, citt" fills 26 columns, so the byte 0x85 lands in column 27 unchanged.
  EXPECT_EQ(s.machine->screen().char_at(1, 27), 0x85);
  // The tab moves to the next multiple of eight, giving eight blanks from the start of the row.
  EXPECT_EQ(s.row(2), "        fine");
  EXPECT_EQ(s.row(3), "ultima");
  EXPECT_EQ(s.row(4), "");
  // The message lands on row 4, so the text before it ended its row although "ultima" has no line
  // end in the file.
  tr5::type_file(*s.machine, "manca.txt");
  EXPECT_EQ(s.row(4), "File non trovato");
  // A plain open of a FIFO for reading blocks until a writer comes, which would hang the test
  // here.
  ASSERT_EQ(::mkfifo((s.path / "tubo.txt").c_str(), 0644), 0);
  tr5::type_file(*s.machine, "tubo.txt");  // refused at once, not waited on
  EXPECT_EQ(s.row(5), "Nome di file errato");
}

TEST(RunCycle, GoesRoundWhileTheBatchFileSaysTr5) {
  Scratch s;
  s.write("addio.txt", "Addio\r\n");
  FakeRunner fake;
  int menus = 0;
  // The first menu writes a batch ending in "tr5", which brings the menu back; the second writes
  // one without it, so the cycle ends there with 0.
  fake.answer = [&](const std::string& name) {
    if (name == "menu")
      s.write("program.bat", ++menus == 1 ? "ECHO Ancora un attimo\r\nprevo\r\ntr5\r\n" : "Type addio.txt\r\n");
    return tr5::ChildResult{tr5::ChildResult::exited, 0};
  };
  EXPECT_EQ(tr5::run_cycle(*s.machine, fake.runner()), 0);
  EXPECT_EQ(fake.started, (std::vector<std::string>{"menu", "prevo", "menu"}));
  EXPECT_EQ(s.row(1), "Ancora un attimo");
  EXPECT_EQ(s.row(2), "Addio");
}

// Started at a program (tr5 --run, the page's ?run=): the hand-over's round
// first, then the menu; any name that is not a program of the disk is a bad
// command and never another command, and the menu comes all the same.
TEST(RunCycle, StartedAtAProgramRunsItThenTheMenu) {
  struct Case {
    std::string first;
    std::vector<std::string> started;
    std::string row2;
  };
  const std::string bad(tr5::kBadCommand);
  // In a batch, "tr5" and "ECHO x" are good lines; as a starting name they give the bad command.
  for (const Case& c : {Case{"elemquiz", {"elemquiz", "menu"}, "Addio"}, Case{"PLOTFRAC", {"plotfrac", "menu"}, "Addio"},
                        Case{"clinico", {"menu"}, bad}, Case{"type addio.txt", {"menu"}, bad},
                        Case{"tr5", {"menu"}, bad}, Case{"ECHO x", {"menu"}, bad}}) {
    Scratch s;
    s.write("addio.txt", "Addio\r\n");
    // The fake menu writes nothing, so the batch file it would leave is put there beforehand.
    s.write("program.bat", "Type addio.txt\r\n");
    FakeRunner fake;
    EXPECT_EQ(tr5::run_cycle(*s.machine, fake.runner(), c.first), 0) << c.first;
    EXPECT_EQ(fake.started, c.started) << c.first;
    EXPECT_EQ(s.row(1), "Ancora un attimo") << c.first;
    EXPECT_EQ(s.row(2), c.row2) << c.first;
  }
}

TEST(RunCycle, AFailedMenuDoesNotRunAnOldBatchFileAndSaysWhyUntilAKey) {
  const struct {
    // The number is a signal for `died` and an exit status for `exited`.
    tr5::ChildResult result;
    const char* says;
  } cases[] = {
      {{tr5::ChildResult::died, 11}, "tr5: the menu was ended by signal 11 (Segmentation fault)"},
      {{tr5::ChildResult::died, 9}, "tr5: the menu was ended by signal 9 (Killed)"},
      {{tr5::ChildResult::died, 15}, "tr5: the menu was ended by signal 15 (Terminated)"},
      {{tr5::ChildResult::died, 6}, "tr5: the menu was ended by signal 6 (Aborted)"},
      {{tr5::ChildResult::exited, 1}, "tr5: the menu did not end normally (status 1)"},
      {{tr5::ChildResult::not_started, 0}, "tr5: the menu could not be started"},
  };
  for (const auto& c : cases) {
    Scratch s("key Enter\n");
    // Left from an earlier round: if it were run, prevo would appear in the started list.
    s.write("program.bat", "prevo\r\ntr5\r\n");
    FakeRunner fake;
    fake.answer = [&](const std::string&) { return c.result; };
    EXPECT_EQ(tr5::run_cycle(*s.machine, fake.runner()), 1) << c.says;
    EXPECT_EQ(fake.started, (std::vector<std::string>{"menu"}));
    EXPECT_EQ(s.row(1), c.says);
    EXPECT_EQ(s.row(2), "Press a key to end.");
    // without the key, the headless run ends there
    Scratch no_key;
    // The same fake adds another menu to its list here, so the list has to be checked before this
    // line.
    EXPECT_THROW(tr5::run_cycle(*no_key.machine, fake.runner()), console::MachineHalt);
  }
}

// No key is scripted, so a message waiting for one would throw MachineHalt instead of returning 3.
TEST(RunCycle, AUsedUpScriptInTheMenuEndsWithThree) {
  Scratch s;
  FakeRunner fake;
  fake.answer = [](const std::string&) { return tr5::ChildResult{tr5::ChildResult::exited, 3}; };
  EXPECT_EQ(tr5::run_cycle(*s.machine, fake.runner()), 3);
}

TEST(RunCycle, ABatchFileThatCannotBeReadIsSaidAndEndsTheCycle) {
  Scratch s;
  ASSERT_EQ(::mkfifo((s.path / "program.bat").c_str(), 0644), 0);
  FakeRunner fake;
  EXPECT_EQ(tr5::run_cycle(*s.machine, fake.runner()), 0);
  EXPECT_EQ(fake.started, (std::vector<std::string>{"menu"}));
  EXPECT_EQ(s.row(1), "Nome di file errato");
  struct stat st {};
  // The FIFO must still be there: the cycle neither removes nor replaces what it could not read.
  EXPECT_TRUE(::stat((s.path / "program.bat").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

// The default fake menu succeeds but leaves no program.bat; the status is still 0, unlike the 1 of
// a failed menu.
TEST(RunCycle, NoBatchFileIsABadCommandAndTheEnd) {
  Scratch s;
  FakeRunner fake;
  EXPECT_EQ(tr5::run_cycle(*s.machine, fake.runner()), 0);
  EXPECT_EQ(s.row(1), std::string(tr5::kBadCommand));
}

}  // namespace
