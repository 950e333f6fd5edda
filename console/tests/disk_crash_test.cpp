// Saves cut short by a kill at every step, and what the next start makes of
// what they left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../src/private/pair_record.h"
#include "../src/private/whole_file.h"
#include "console/machine.h"
#include "console/testing.h"

using console::testing::read_file;
using console::testing::TempDir;
using console::testing::write_file;

namespace {

console::Settings in_folder(const TempDir& dir) {
  console::Settings s;
  s.disk_dir = dir.str();
  return s;
}

// The id of a process that has ended.
pid_t gone_process() {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and buffered output copied from the test process.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted to be compared with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// The hook's lambda captures nothing and reads the step from here. Only the child sets it, after
// the fork, so the test process keeps 0.
int kill_at_step = 0;

// Saves FIG and FIG.DAT together in a child killed after step `step` (0: not
// killed); gives the child's id, not yet reaped.
pid_t start_pair_save_killed_at(const TempDir& dir, int step) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    kill_at_step = step;
    console::detail::pair_step_hook = [](int s) {
      // SIGKILL cannot be caught: no destructor or clean-up runs in the child, and what it leaves
      // on disk is what a crash would leave.
      if (s == kill_at_step) ::raise(SIGKILL);
    };
    console::Machine m(in_folder(dir), "test");
    auto picture = m.disk().create("FIG");
    picture.write_bytes("new picture");
    auto params = m.disk().create("FIG.DAT");
    params.write_line("new params");
    m.disk().close_together({&picture, &params});
    ::_exit(0);
  }
  return pid;
}

// The same, and how the child ended.
int save_pair_killed_at(const TempDir& dir, int step) {
  const pid_t pid = start_pair_save_killed_at(dir, step);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Waits until the child has ended, leaving it a zombie: its number still
// answers as a live process's.
void wait_until_zombie(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT reports the end without reaping the child, so the caller still has to call waitpid.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  // Signal 0 sends nothing and only asks whether the process number exists.
  ASSERT_EQ(::kill(pid, 0), 0);
}

// A leftover of a writer that is still at work: the lock is held here.
struct HeldLeftover {
  explicit HeldLeftover(const std::filesystem::path& file) {
    write_file(file, "x");
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
  }
  ~HeldLeftover() { ::close(fd); }
  int fd;
};

TEST(DiskCrash, APairKilledAtAnyStepIsReadBackOldOrNewNeverMixed) {
  // Steps: picture beside, parameters beside, record, picture renamed,
  // parameters renamed, record removed.
  struct Case {
    int step;
    bool new_pair;
  };
  // The record is the turning point: killed at steps 1 and 2 the old pair must remain, from step 3
  // on the next start must finish the new one. Step 0 is a save that runs to its end.
  const Case cases[] = {{1, false}, {2, false}, {3, true}, {4, true}, {5, true}, {6, true}, {0, true}};
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir / "FIG", "old picture");
    write_file(dir / "FIG.DAT", "old params\r\n");
    const int status = save_pair_killed_at(dir, c.step);
    if (c.step) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "step " << c.step;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    console::Machine next(in_folder(dir), "test");  // the next start
    EXPECT_EQ(read_file(dir / "FIG"), c.new_pair ? "new picture" : "old picture") << "step " << c.step;
    EXPECT_EQ(read_file(dir / "FIG.DAT"), c.new_pair ? "new params\r\n" : "old params\r\n") << "step " << c.step;
    // Neither temporary files nor the record may remain, whichever pair won.
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"FIG", "FIG.DAT"})) << "step " << c.step;
  }
}

TEST(DiskCrash, APairKilledAfterItsRecordIsPutRightWhileTheKilledNumberStillAnswers) {
  TempDir dir;
  write_file(dir / "FIG", "old picture");
  write_file(dir / "FIG.DAT", "old params\r\n");
  // Step 3 leaves the record written but neither file renamed, so the next start has all the
  // renaming to do. The dead child's lock is gone while its number still answers, so only the lock
  // can tell that the writer has ended.
  const pid_t killed = start_pair_save_killed_at(dir, 3);
  wait_until_zombie(killed);
  {
    console::Machine next(in_folder(dir), "test");
  }
  EXPECT_EQ(read_file(dir / "FIG"), "new picture");
  EXPECT_EQ(read_file(dir / "FIG.DAT"), "new params\r\n");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"FIG", "FIG.DAT"}));
  ::waitpid(killed, nullptr, 0);
}

TEST(DiskCrash, AStartRemovesEveryLeftoverWhoseWriterHoldsNoLock) {
  TempDir dir;
  const std::string gone = std::to_string(gone_process());
  // Numbers that answer: this process, and the first one, which never ends.
  const std::string mine = std::to_string(::getpid());
  // Carries the same process number as a leftover below that must go; the held lock is the only
  // thing that keeps this one.
  const HeldLeftover at_work(dir / (".indice.liv.tmp" + mine + "-2"));
  // The first four are leftovers and must go, even the two whose numbers answer. The other three
  // stay: "notes.tmp" has no leading dot, ".fig.tmp" lacks the "-N" ending, and menu.ini is an
  // ordinary file.
  for (const std::string& name :
       std::vector<std::string>{".menu.ini.tmp" + gone + "-3", ".FIG.pair" + gone + "-9", ".LETFERMO.RES.tmp" + mine + "-1",
                                ".x.tmp1-1", "notes.tmp" + gone + "-1", ".fig.tmp" + gone, "menu.ini"})
    write_file(dir / name, "x");
  console::Machine next(in_folder(dir), "test");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{".fig.tmp" + gone, ".indice.liv.tmp" + mine + "-2", "menu.ini",
                                                     "notes.tmp" + gone + "-1"}));
}

TEST(DiskCrash, ARecordNeverMovesAFileOutOfTheFolderOrAFileItDoesNotOwn) {
  TempDir outer;
  // The disk is a folder inside the temporary one, so a file moved to "../escaped" would land
  // where the test can see it.
  const auto dir = outer / "disk";
  std::filesystem::create_directory(dir);
  const std::string gone = std::to_string(gone_process());
  const std::string temp = ".A.tmp" + gone + "-1";
  struct Case {
    const char* what;
    std::string record;
  };
  // Each record has one thing wrong. A sound one has the heading "tr5 pair", lines of source, tab
  // and target, and a closing "end".
  const Case cases[] = {
      {"a target outside", "tr5 pair\n" + temp + "\t../escaped\nend\n"},
      {"a source that is not a leftover", "tr5 pair\nmenu.ini\tA\nend\n"},
      {"cut short", "tr5 pair\n" + temp + "\tA\n"},
      {"foreign", "hello\n" + temp + "\tA\nend\n"},
  };
  for (const Case& c : cases) {
    // Written anew for each case, as tidy_folder is expected to remove the leftover and the record
    // every time.
    write_file(dir / "A", "old");
    write_file(dir / temp, "new");
    write_file(dir / "menu.ini", "settings");
    write_file(dir / (".A.pair" + gone + "-2"), c.record);
    console::detail::tidy_folder(dir);
    EXPECT_EQ(read_file(dir / "A"), "old") << c.what;
    EXPECT_EQ(read_file(dir / "menu.ini"), "settings") << c.what;
    EXPECT_FALSE(std::filesystem::exists(outer / "escaped")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / temp)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / (".A.pair" + gone + "-2"))) << c.what;
  }
}

TEST(DiskCrash, LeftoverNamesTellTheirWriter) {
  using console::detail::parse_beside_name;
  // The name itself holds dots and a digit, which shows that the parser finds the kind and the
  // number from the end.
  const auto made = parse_beside_name(console::detail::beside_name("fig.1.DAT", "tmp"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->writer, ::getpid());
  EXPECT_EQ(made->kind, "tmp");
  // These fail for different reasons, among them no file name before the kind, a missing or
  // non-numeric counter, process number 0, one too large for a long, and the unknown kind "old".
  for (const char* other : {"fig", ".fig", ".tmp12-1", ".fig.tmp-1", ".fig.tmp12-", ".fig.tmp12-x", ".fig.tmpx12-1",
                            ".fig.tmp0-1", ".fig.tmp99999999999999999999-1", ".fig.old12-1"})
    EXPECT_FALSE(parse_beside_name(other)) << other;
}

}  // namespace
