#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "batch.h"
#include "cycle.h"

namespace {

struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tr5-cycle-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    console::Settings s;
    s.display = console::DisplayKind::headless;
    s.disk_dir = path.string();
    machine = std::make_unique<console::Machine>(s, "tr5");
  }
  ~Scratch() {
    machine.reset();
    std::filesystem::remove_all(path);
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
  }
  std::string row(int r) const {
    std::string out;
    for (int c = 1; c <= 80; ++c) out += static_cast<char>(machine->screen().char_at(r, c));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  std::filesystem::path path;
  std::unique_ptr<console::Machine> machine;
};

// Records what would have been started, and answers as told.
struct FakeRunner {
  std::vector<std::string> started;
  std::function<tr5::ChildResult(const std::string&)> answer = [](const std::string&) {
    return tr5::ChildResult{tr5::ChildResult::exited, 0};
  };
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
  EXPECT_EQ(fake.started, (std::vector<std::string>{"prevo", "prevo"}));
  const std::string bad(tr5::kBadCommand);
  EXPECT_EQ(s.row(1), "Ancora un attimo");
  EXPECT_EQ(s.row(2), bad);
  EXPECT_EQ(s.row(3), bad);
  EXPECT_EQ(s.row(4), bad);
  EXPECT_EQ(s.row(5), bad);
  EXPECT_EQ(s.row(6), "Ciao");
}

TEST(RunBatch, CallingTr5StartsAgainAndDoesNotComeBack) {
  Scratch s;
  FakeRunner fake;
  const tr5::BatchOutcome outcome = tr5::run_batch(*s.machine, {"letfermo", "tr5", "prevo"}, fake.runner());
  EXPECT_EQ(outcome.end, tr5::BatchEnd::again);
  EXPECT_EQ(fake.started, (std::vector<std::string>{"letfermo"}));
}

TEST(RunBatch, AUsedUpScriptEndsAtOnceADeadProgramDoesNot) {
  Scratch s;
  FakeRunner fake;
  fake.answer = [](const std::string& name) {
    if (name == "plotfrac") return tr5::ChildResult{tr5::ChildResult::died, 11};
    if (name == "prevo") return tr5::ChildResult{tr5::ChildResult::exited, 3};
    return tr5::ChildResult{tr5::ChildResult::exited, 1};
  };
  const tr5::BatchOutcome outcome =
      tr5::run_batch(*s.machine, {"plotfrac", "letfermo", "ECHO dopo", "prevo", "elemquiz"}, fake.runner());
  EXPECT_EQ(outcome.end, tr5::BatchEnd::halted);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(fake.started, (std::vector<std::string>{"plotfrac", "letfermo", "prevo"}));
  EXPECT_EQ(s.row(1), "dopo");
}

TEST(RunBatch, AMissingProgramIsABadCommand) {
  Scratch s;
  FakeRunner fake;
  fake.answer = [](const std::string&) { return tr5::ChildResult{tr5::ChildResult::not_started, 0}; };
  tr5::run_batch(*s.machine, {"elemquiz", "ECHO avanti"}, fake.runner());
  EXPECT_EQ(s.row(1), std::string(tr5::kBadCommand));
  EXPECT_EQ(s.row(2), "avanti");
}

TEST(TypeFile, ShowsCp437TextUpToTheEndMark) {
  Scratch s;
  s.write("addio.txt", "Arrivederci e grazie, citt\x85!\r\n\tfine\r\nultima\x1a" "dopo il segno");
  tr5::type_file(*s.machine, "ADDIO.TXT");
  EXPECT_EQ(s.machine->screen().char_at(1, 27), 0x85);
  EXPECT_EQ(s.row(2), "        fine");
  EXPECT_EQ(s.row(3), "ultima");
  EXPECT_EQ(s.row(4), "");
  tr5::type_file(*s.machine, "manca.txt");
  EXPECT_EQ(s.row(4), "File non trovato");
  ASSERT_EQ(::mkfifo((s.path / "tubo.txt").c_str(), 0644), 0);
  tr5::type_file(*s.machine, "tubo.txt");  // refused at once, not waited on
  EXPECT_EQ(s.row(5), "Nome di file errato");
}

TEST(RunCycle, GoesRoundWhileTheBatchFileSaysTr5) {
  Scratch s;
  s.write("addio.txt", "Addio\r\n");
  FakeRunner fake;
  int menus = 0;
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

TEST(RunCycle, AFailedMenuDoesNotRunAnOldBatchFile) {
  Scratch s;
  s.write("program.bat", "prevo\r\ntr5\r\n");
  for (const tr5::ChildResult result : {tr5::ChildResult{tr5::ChildResult::died, 11},
                                        tr5::ChildResult{tr5::ChildResult::exited, 1}}) {
    FakeRunner fake;
    fake.answer = [result](const std::string&) { return result; };
    EXPECT_EQ(tr5::run_cycle(*s.machine, fake.runner()), 1);
    EXPECT_EQ(fake.started, (std::vector<std::string>{"menu"}));
  }
}

TEST(RunCycle, AUsedUpScriptInTheMenuEndsWithThree) {
  Scratch s;
  FakeRunner fake;
  fake.answer = [](const std::string&) { return tr5::ChildResult{tr5::ChildResult::exited, 3}; };
  EXPECT_EQ(tr5::run_cycle(*s.machine, fake.runner()), 3);
}

TEST(RunCycle, NoBatchFileIsABadCommandAndTheEnd) {
  Scratch s;
  FakeRunner fake;
  EXPECT_EQ(tr5::run_cycle(*s.machine, fake.runner()), 0);
  EXPECT_EQ(s.row(1), std::string(tr5::kBadCommand));
}

}  // namespace
