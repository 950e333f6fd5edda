/*
 * Tests the printer, whose output goes to a file, and the machine's clock with its random numbers.
 * Most printer tests print through a machine and read the bytes back from a temporary folder;
 * destinations that are refused show up as failure codes. The full-disk test prints in a child
 * process under a file size limit, so the limit cannot reach the other tests.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "console/machine.h"
#include "console/testing.h"

using console::testing::failure_of;
using console::testing::read_file;
using console::testing::TempDir;

TEST(Printer, TabsAndBreaksLongLines) {
  TempDir dir;
  console::Settings s;
  s.printer = (dir / "lpt1").string();
  console::Machine m(s, "test");
  auto& p = m.printer();
  // Columns count from 1, so tab(48) writes 47 blanks. A column below 1, as in tab(-5), adds none.
  p.tab(48);
  p.print_line("Spettabile");
  p.tab(-5);
  p.print_line("x");
  // The 85 letters break after column 80, leaving five on a line of their own.
  p.print_line(std::string(85, 'a'));
  p.print("ab");
  p.tab(2);  // left of the head: a new line first
  p.print_line("c");
  EXPECT_EQ(read_file(dir / "lpt1"), std::string(47, ' ') + "Spettabile\r\nx\r\n" + std::string(80, 'a') + "\r\naaaaa\r\nab\r\n c\r\n");
}

TEST(Printer, LettersAreUtf8UnlessThePrintersOwnBytesAreAskedFor) {
  TempDir dir;
  // The form feed is the same byte in both encodings, while ì takes two bytes in UTF-8 and the
  // single byte 0x8D in CP437.
  for (auto [encoding, expected] : {std::pair{console::PrinterEncoding::utf8, std::string("Forlì ½ \x0c\r\n")},
                                    {console::PrinterEncoding::cp437, std::string("Forl\x8D \xAB \x0c\r\n")}}) {
    console::Settings s;
    s.printer = (dir / "lpt1").string();
    s.printer_encoding = encoding;
    // The printer adds to a file that exists, so without this the second round would read the
    // first round's bytes too.
    std::filesystem::remove(s.printer);
    console::Machine m(s, "test");
    m.printer().print_line("Forlì ½ \f");
    EXPECT_EQ(read_file(s.printer), expected);
  }
}

TEST(Printer, TheDiskFoldersPrinterFileIsNeverALink) {
  TempDir outside, disk;
  console::Settings s;
  s.disk_dir = disk.str();
  // With a disk folder and no printer named in the settings, output goes to this file.
  const auto printer = disk / "stampante.txt";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a link to a file outside", [&] { std::filesystem::create_symlink(outside / "kept.txt", printer); }},
      {"a dangling link", [&] { std::filesystem::create_symlink(outside / "none.txt", printer); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(printer.c_str(), 0644), 0); }},
      {"a folder", [&] { std::filesystem::create_directory(printer); }},
  };
  for (const Case& c : cases) {
    console::testing::write_file(outside / "kept.txt", "mine\n");
    c.make();
    console::Machine m(s, "test");
    // Nothing reads the FIFO, so an ordinary blocking open for writing would hang here instead of
    // failing.
    EXPECT_EQ(failure_of([&] { m.printer().print_line("lettera"); }).code, console::error::printer_not_ready)
        << c.what;
    EXPECT_EQ(read_file(outside / "kept.txt"), "mine\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(outside / "none.txt")) << c.what;
    // This removes the link itself and not its target, which frees the name for the next case.
    std::filesystem::remove(printer);
  }
  // A regular file there is written; one the user names may be a link.
  console::Machine m(s, "test");
  m.printer().print_line("lettera");
  EXPECT_EQ(read_file(printer), "lettera\r\n");
  std::filesystem::create_symlink(outside / "kept.txt", outside / "link.txt");
  s.printer = (outside / "link.txt").string();
  console::Machine named(s, "test");
  named.printer().print_line("lettera");
  // The text already in the target stays, and the new line goes after it.
  EXPECT_EQ(read_file(outside / "kept.txt"), "mine\nlettera\r\n");
}

TEST(Printer, OffMeansNotReady) {
  console::Settings s;
  s.printer = "off";
  console::Machine m(s, "test");
  EXPECT_EQ(failure_of([&] { m.printer().print_line("x"); }).code, console::error::printer_not_ready);
}

// Prints 32-byte lines in a child whose files cannot grow past `limit` bytes
// (a full disk), until the printer fails; the child's status is the failure.
int print_onto_a_full_disk(const std::filesystem::path& file, rlim_t limit) {
  // Both the ignored signal and the lowered limit belong to a process, so they end with the child.
  // Ignoring SIGXFSZ makes a write past the limit return an error instead of killing the child.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &small);
    console::Settings s;
    s.printer = file.string();
    console::Machine m(s, "test");
    for (int line = 0; line < 20; ++line) {
      // Each line is 30 letters plus CR LF, 32 bytes; a different letter per line shows which
      // lines were kept.
      const int code = failure_of([&] { m.printer().print_line(std::string(30, static_cast<char>('a' + line))); }).code;
      // _exit skips the exit handlers and static destructors the child inherited from the test
      // process.
      if (code) ::_exit(code);
    }
    ::_exit(99);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 99 means that all twenty lines were printed without a failure, and -1 that the child was ended
  // by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Printer, AFullDiskLeavesWholeLinesOnlyAndRunsOutOfPaper) {
  struct Case {
    rlim_t limit;
    std::size_t whole_lines;
  };
  // Cut inside a line, exactly at a line end, inside the first line.
  for (const Case c : {Case{100, 3}, Case{64, 2}, Case{10, 0}}) {
    TempDir dir;
    const auto file = dir / "lpt1";
    EXPECT_EQ(print_onto_a_full_disk(file, c.limit), console::error::out_of_paper) << c.limit;
    std::string expected;
    for (std::size_t line = 0; line < c.whole_lines; ++line) expected += std::string(30, static_cast<char>('a' + line)) + "\r\n";
    EXPECT_EQ(read_file(file), expected) << c.limit;
  }
}

TEST(Clock, StartsAtEightAndRandomNumbersRepeatUnderTheSameSeed) {
  console::Settings s;
  console::Machine m(s, "test");
  // The timer counts seconds since midnight, so eight o'clock is 28800.
  EXPECT_DOUBLE_EQ(m.clock().timer(), 8 * 3600.0);
  m.clock().pause(1.5);
  EXPECT_DOUBLE_EQ(m.clock().timer(), 8 * 3600.0 + 1.5);
  // Without an argument the seed comes from the timer, now at 28801.5; giving that number
  // explicitly must repeat the same sequence.
  m.clock().randomize();
  std::vector<double> first;
  for (int i = 0; i < 100; ++i) first.push_back(m.clock().random());
  m.clock().randomize(8 * 3600.0 + 1.5);
  for (int i = 0; i < 100; ++i) {
    double r = m.clock().random();
    EXPECT_EQ(r, first[i]);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 1);
  }
}
