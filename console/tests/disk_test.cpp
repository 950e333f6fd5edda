/*
 * Drives a machine's disk against a real temporary folder: the tests put bytes there with plain
 * file calls, act through `disk`, then look at the folder again to see what landed. The fixture
 * builds the folder, the settings that name it and the machine in that order, and gtest builds a
 * new fixture for each test, so the tests share no files. Failures are turned into values by
 * `failure_of` and compared by code. Reads that might meet a FIFO run on a second thread with a
 * ten second bound, because opening a FIFO can block.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <future>

#include "console/machine.h"
#include "console/numbers.h"
#include "console/testing.h"

using console::testing::failure_of;
using console::testing::read_file;
using console::testing::TempDir;
using console::testing::write_file;

namespace {
struct DiskFixture : ::testing::Test {
  TempDir dir;
  // Members are initialised in the order they are declared, and this lambda reads `dir` while the
  // fixture is being built. So `dir` has to stay above it, and `m`, which takes the settings,
  // below.
  console::Settings settings = [this] {
    console::Settings s;
    s.disk_dir = dir.str();
    return s;
  }();
  console::Machine m{settings, "test"};
  console::Disk& disk = m.disk();
};
using Disk = DiskFixture;
}  // namespace

// The number comes out as " 1 ", with a blank in the sign's place and one after it. The "ù" is two
// bytes in UTF-8 but the single byte 0x97 in the file.
TEST_F(Disk, LinesAndNumbersAreWrittenWithCrLfInCp437) {
  auto f = disk.create("menu.ini");
  f.write_line(console::print_single(1));
  f.write_line("più");
  f.close();
  EXPECT_EQ(read_file(dir / "menu.ini"), " 1 \r\npi\x97\r\n");
}

TEST_F(Disk, ItemsSkipBlanksAndLineEndsAndQuotedOnesHoldCommas) {
  // The blanks around the quoted items are dropped, those inside "  B  " are kept. The two blanks
  // after `due` go, and the empty line is passed over before -3.
  write_file(dir / "livello.01", "  2\r\n\"Quale, tra questi\" , \"  B  \"\r\nuno,due  \r\n\r\n  -3 , 4.5\r\n");
  auto in = disk.open_input("livello.01");
  EXPECT_EQ(in.read_number(), 2);
  EXPECT_EQ(in.read_item(), "Quale, tra questi");
  EXPECT_EQ(in.read_item(), "  B  ");
  EXPECT_EQ(in.read_item(), "uno");
  EXPECT_EQ(in.read_item(), "due");
  EXPECT_EQ(in.read_number(), -3);
  EXPECT_EQ(in.read_number(), 4.5);
  // Reading 4.5 also used up its line end, so nothing is left; one more read fails instead of
  // giving an empty item.
  EXPECT_TRUE(in.at_end());
  EXPECT_EQ(failure_of([&] { in.read_item(); }).code, console::error::input_past_end);
}

TEST_F(Disk, ANumberItemEndsItsLineSoTheNextLineReadsWhole) {
  // Reading 4 takes the blanks and the CR LF after it, so the empty line that follows is read as a
  // line of its own and 0 is still there for the last read.
  write_file(dir / "LETFERMO.RES", "Anna\r\n 230 \r\n 4 \r\n\r\n 0 \r\n");
  auto in = disk.open_input("letfermo.res");
  EXPECT_EQ(in.read_line(), "Anna");
  EXPECT_EQ(in.read_number(), 230);
  EXPECT_EQ(in.read_number(), 4);
  EXPECT_EQ(in.read_line(), "");
  EXPECT_EQ(in.read_number(), 0);
}

TEST_F(Disk, NamesMatchWithoutRegardToCaseAndNewFilesKeepTheirCase) {
  write_file(dir / "FIG1", "x");
  EXPECT_TRUE(disk.exists("fig1"));
  disk.write_bytes("fig1", "y");
  EXPECT_EQ(read_file(dir / "FIG1"), "y");  // replaced, not doubled
  // No entry matches in any case, so the file gets the name exactly as given.
  disk.write_bytes("Nuova", "z");
  EXPECT_TRUE(std::filesystem::exists(dir / "Nuova"));
}

TEST_F(Disk, NamesThatLeaveTheDirectoryAreBadFileNames) {
  // Both kinds of slash, the parent folder, a drive prefix and the empty name are covered.
  // `exists` answers false for them where the other two calls fail.
  for (const char* name : {"../x", "a/b", "..", "sub\\x", "", "c:x"}) {
    EXPECT_EQ(failure_of([&] { disk.create(name); }).code, console::error::bad_file_name) << name;
    EXPECT_EQ(failure_of([&] { disk.open_input(name); }).code, console::error::bad_file_name) << name;
    EXPECT_FALSE(disk.exists(name));
  }
  // This is where "../x" would have landed.
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "x"));
}

TEST_F(Disk, AReplacementNotClosedLeavesTheOldFile) {
  write_file(dir / "indice.liv", "2\r\n");
  {
    // The new text must not reach the old file before `close`, since the file object may be
    // destroyed without it.
    auto f = disk.create("indice.liv");
    f.write_line("9");
  }  // abandoned, as when a failure unwinds
  EXPECT_EQ(read_file(dir / "indice.liv"), "2\r\n");
  // One entry means that the abandoned text was not left under another name either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(Disk, CloseAllWritesOutWhatIsStillOpen) {
  auto f = disk.create("program.bat");
  f.write_line("tr5");
  // The line reaches the disk here although `f` is still in scope and has not been closed by its
  // owner.
  disk.close_all();
  EXPECT_EQ(read_file(dir / "program.bat"), "tr5\r\n");
  f.close();  // already closed: nothing happens
}

TEST_F(Disk, MissingFilesAndProtectedFolders) {
  EXPECT_EQ(failure_of([&] { disk.open_input("nessuno"); }).code, console::error::file_not_found);
  // As a user whom the folder's mode binds (root writes into read-only
  // folders), on a disk that user can reach.
  if (auto why = console::testing::no_scratch_for_unprivileged()) GTEST_SKIP() << *why;
  // A second folder and machine are needed because the fixture's folder is not made with the
  // unprivileged user in mind.
  const TempDir reachable(console::testing::Reach::unprivileged);
  console::Settings s;
  s.disk_dir = reachable.str();
  console::Machine machine{s, "test"};
  // The mode 0555 lets the folder be listed and entered but not written, so creating a file in it
  // has to fail.
  std::filesystem::permissions(reachable.path(), std::filesystem::perms(0555));
  // The result comes back as text, so the code is turned into a string here and compared as one
  // below.
  const std::string code = console::testing::run_unprivileged(
      [&] { return std::to_string(failure_of([&] { machine.disk().create("program.bat"); }).code); });
  EXPECT_EQ(code, std::to_string(console::error::permission_denied));
}

// What stands under a disk file's name besides a file: there, never taken
// for a missing file, and never replaced; a link between files of the
// folder is followed and kept.
TEST_F(Disk, FifosFoldersAndLinksAreThereAndOnlyFilesOfTheFolderAreReplaced) {
  namespace fs = std::filesystem;
  const TempDir outside;
  write_file(outside / "altrove.txt", "fuori");
  const fs::path name = dir / "LETFERMO.RES";
  struct Case {
    const char* what;
    std::function<void()> make;
    // What `exists` should answer. A link whose target is not there yet gives false, and yet a
    // write through it succeeds and makes the target.
    bool exists;
    int read_fails, write_fails;  // 0: it reads "dati" / is written
    // Left empty where the write is refused, which skips the check of the written bytes.
    fs::path written;             // where the write lands
  };
  const int bad_name = console::error::bad_file_name;
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); }, true, bad_name, bad_name, {}},
      {"a folder", [&] { fs::create_directory(name); }, true, bad_name, bad_name, {}},
      {"a link to a device", [&] { fs::create_symlink("/dev/null", name); }, true, bad_name, bad_name, {}},
      {"a link to a file of the folder",
       [&] {
         write_file(dir / "vero", "dati");
         fs::create_symlink("vero", name);
       },
       true, 0, 0, dir / "vero"},
      {"a link to a file of the folder that is not there yet", [&] { fs::create_symlink("nuovo", name); }, false,
       console::error::file_not_found, 0, dir / "nuovo"},
      {"a link out of the folder", [&] { fs::create_symlink(outside / "altrove.txt", name); }, true, bad_name,
       bad_name, {}},
      {"a link into a folder of the folder",
       [&] {
         fs::create_directory(dir / "sotto");
         write_file(dir / "sotto" / "vero", "dati");
         fs::create_symlink("sotto/vero", name);
       },
       true, bad_name, bad_name, {}},
      {"a link to itself", [&] { fs::create_symlink("LETFERMO.RES", name); }, true, bad_name, bad_name, {}},
  };
  for (const Case& c : cases) {
    // The cases use one and the same name, so each starts from an empty folder. `remove_all`
    // deletes a link and not what it points to, which keeps the file in `outside` for the later
    // cases.
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    c.make();
    // Unlike `status`, this does not follow a link, so it gives the type of the name itself.
    const fs::file_status before = fs::symlink_status(name);
    EXPECT_EQ(disk.exists("letfermo.res"), c.exists) << c.what;
    // One string carries both outcomes: the error code as digits when the read fails, the bytes
    // when it does not. For the link to "vero" that is "dati".
    auto read = std::async(std::launch::async, [&] {
      std::string bytes;
      const int code = failure_of([&] { bytes = disk.read_bytes("letfermo.res"); }).code;
      return code ? std::to_string(code) : bytes;
    });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.what << " was waited on";
    EXPECT_EQ(read.get(), c.read_fails ? std::to_string(c.read_fails) : "dati") << c.what;
    EXPECT_EQ(failure_of([&] { disk.write_bytes("letfermo.res", "nuovi"); }).code, c.write_fails) << c.what;
    // Had the write put a plain file in the link's place, the type would have changed from symlink
    // to regular.
    EXPECT_EQ(fs::symlink_status(name).type(), before.type()) << c.what << ": kept as it was";
    if (!c.written.empty()) {
      EXPECT_EQ(read_file(c.written), "nuovi") << c.what;
    }
    EXPECT_EQ(read_file(outside / "altrove.txt"), "fuori") << c.what;
    // No case makes a name that begins with a dot, so one found here would come from the disk
    // calls.
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_NE(e.path().filename().string()[0], '.') << c.what << ": " << e.path() << " left beside";
  }
}

TEST_F(Disk, ACtrlZEndsTheFile) {
  // The 0x1A byte counts as the end of the text: `at_end` is true after the first line although
  // more bytes follow.
  write_file(dir / "old.txt", "riga\r\n\x1A garbage");
  auto in = disk.open_input("old.txt");
  EXPECT_EQ(in.read_line(), "riga");
  EXPECT_TRUE(in.at_end());
}

TEST_F(Disk, AReadOnlyFileIsRefusedAndAReplacedOneKeepsItsMode) {
  // By the mode bits, so it holds when the tests run as root too.
  namespace fs = std::filesystem;
  write_file(dir / "LETFERMO.RES", "old");
  // The folder stays writable, so the refusal can only come from the file's own mode.
  fs::permissions(dir / "LETFERMO.RES", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(failure_of([&] { disk.write_bytes("letfermo.res", "new"); }).code, console::error::permission_denied);
  EXPECT_EQ(read_file(dir / "LETFERMO.RES"), "old");

  write_file(dir / "menu.ini", "old");
  // This is 0640, which differs from the 0644 a new file gets under the common umask 022, so a
  // lost mode would show.
  fs::permissions(dir / "menu.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  disk.write_bytes("menu.ini", "new");
  EXPECT_EQ(read_file(dir / "menu.ini"), "new");
  EXPECT_EQ(fs::status(dir / "menu.ini").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2) << "nothing left beside them";
}

TEST_F(Disk, OnlyRegularFilesAreReadAndAFifoIsRefusedAtOnce) {
  namespace fs = std::filesystem;
  ASSERT_EQ(::mkfifo((dir / "livello.01").c_str(), 0644), 0);
  fs::create_directory(dir / "GRAFICO");
  write_file(dir / "vero", "dati");
  fs::create_symlink("vero", dir / "collegato");
  for (const char* name : {"livello.01", "GRAFICO"}) {
    // Bounded, so that a read that waits for a writer fails instead of hanging.
    auto read = std::async(std::launch::async, [&] { return failure_of([&] { disk.read_bytes(name); }).code; });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Opening the FIFO for writing releases a reader blocked on it; otherwise `read.get()` below
      // would not return.
      std::ofstream unblock(dir / name);
      ADD_FAILURE() << name << " was waited on";
    }
    EXPECT_EQ(read.get(), console::error::bad_file_name) << name;
  }
  EXPECT_EQ(disk.read_bytes("collegato"), "dati") << "a link the user made in the folder is followed";
}
