// The region tr5 shares with the programs it starts: made, handed on by
// descriptor, and refused when it cannot be trusted.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/machine.h"
#include "console/machine_region.h"
#include "console/testing.h"

namespace {

using console::MachineState;

// tr5's side: a machine whose region the programs attach to.
std::unique_ptr<console::Machine> make_owner() {
  // create_shared makes the constructor put the machine's state in a region with a descriptor,
  // which region()->fd() hands to the attaching side.
  console::Attachment shared;
  shared.create_shared = true;
  return std::make_unique<console::Machine>(console::Settings{}, "tr5", shared);
}

// A program's side; the message it is refused with, or empty.
std::string attach_refusal(int fd, const std::string& keys = {}) {
  // The script travels in the settings, because attaching also compares the place stored in the
  // region with the script's steps.
  console::Settings s;
  s.keys_script = keys;
  console::Attachment attach;
  attach.machine_fd = fd;
  try {
    // The refusal is thrown by the constructor. When it accepts, the machine is destroyed at once,
    // so a successful call is also a short attach and detach.
    console::Machine program(s, "menu", attach);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// A process that is gone: its number is free.
pid_t dead_process() {
  // The child exits at once and waitpid reaps it; until then it would remain as a zombie and its
  // number would still name a process.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Two programs attach in turn to one region. The first only comes and goes, which must not disturb
// the state; the second sees what the owner printed, and the owner sees what it prints, because
// both work on the same memory.
TEST(MachineRegion, AProgramGoesOnWithTheStateOfTheCycle) {
  auto owner = make_owner();
  owner->screen().print_at(3, 5, "ciao");
  EXPECT_EQ(attach_refusal(owner->region()->fd()), "");
  console::Attachment attach;
  attach.machine_fd = owner->region()->fd();
  console::Machine program(console::Settings{}, "menu", attach);
  EXPECT_EQ(program.screen().char_at(3, 5), 'c');
  program.screen().print_at(4, 1, "x");
  EXPECT_EQ(owner->screen().char_at(4, 1), 'x');
}

// One way to spoil a valid state. The name is shown when a check fails, and the function changes
// the owner's region in place.
struct Damage {
  const char* what;
  std::function<void(MachineState&)> apply;
};

// Each damage alone, in a region whose header is sound.
const Damage kDamages[] = {
    {"layout", [](MachineState& s) { s.layout_version = 1; }},
    {"size", [](MachineState& s) { s.size = 12; }},
    {"mode", [](MachineState& s) { s.mode = static_cast<console::VideoMode>(7); }},
    {"columns", [](MachineState& s) { s.columns = 200; }},
    {"text40 columns", [](MachineState& s) { s.mode = console::VideoMode::text40; }},
    {"cursor row", [](MachineState& s) { s.cursor_row = 0; }},
    {"cursor row below", [](MachineState& s) { s.cursor_row = 26; }},
    {"cursor column", [](MachineState& s) { s.cursor_col = 82; }},
    {"negative cursor", [](MachineState& s) { s.cursor_col = -3; }},
    {"foreground", [](MachineState& s) { s.foreground = 32; }},
    {"border", [](MachineState& s) { s.border = 16; }},
    {"palette", [](MachineState& s) { s.palette = 2; }},
    {"text colour", [](MachineState& s) { s.graphics_text_colour = 4; }},
    {"cursor shape", [](MachineState& s) { s.cursor_end = 200; }},
    {"glyph state", [](MachineState& s) { s.glyph_intact[24][39] = 3; }},
    {"key ring", [](MachineState& s) { s.keys.tail.store(s.keys.head.load() + 16); }},
    {"key ring behind", [](MachineState& s) { s.keys.tail.store(s.keys.head.load() - 1); }},
    {"tone ring", [](MachineState& s) { s.tone_tail.store(s.tone_head.load() + 65); }},
    {"tone", [](MachineState& s) {
       // Comparisons with NaN are false, so a test such as "less than 0 or greater than the limit"
       // would let it through.
       s.tones[0].seconds = NAN;
       // Moves the tail one past the head, so that slot 0 counts as a waiting tone; with an empty
       // queue the bad duration would lie outside it.
       s.tone_tail.store(s.tone_head.load() + 1);
     }},
    {"tempo", [](MachineState& s) { s.music.tempo = 0; }},
    {"note length", [](MachineState& s) { s.music.length = 0; }},
    {"octave", [](MachineState& s) { s.music.octave = 9; }},
    {"virtual clock", [](MachineState& s) { s.headless.virtual_seconds = 1e300; }},
    {"virtual clock NaN", [](MachineState& s) { s.headless.virtual_seconds = NAN; }},
    {"wait end", [](MachineState& s) { s.headless.wait_until = -5; }},
    {"time of day", [](MachineState& s) { s.start_time_of_day = 90000; }},
    {"start in the future", [](MachineState& s) { s.host_start_monotonic = 1e15; }},
    {"sound queue", [](MachineState& s) { s.sound_busy_until = INFINITY; }},
    {"program name", [](MachineState& s) { std::memset(s.program_name, 'x', sizeof s.program_name); }},
    {"power switch", [](MachineState& s) { s.power_off.store(7); }},
};

// Each damage gets a region of its own, so one cannot hide another. The same state is judged three
// ways: as a typed state, as raw bytes with a size, and by a real attach.
TEST(MachineRegion, EveryFieldOutOfRangeIsRefusedAtAttach) {
  for (const Damage& d : kDamages) {
    auto owner = make_owner();
    // The fresh region must pass first; otherwise the refusal below could have a cause other than
    // this damage.
    EXPECT_EQ(console::validate_region(owner->state()), "") << d.what;
    d.apply(owner->state());
    EXPECT_NE(console::validate_region(owner->state()), "") << d.what;
    // The bytes alone say the same (what a fuzzer feeds).
    EXPECT_NE(console::validate_region(&owner->state(), sizeof(MachineState)), "") << d.what;
    // The attach must fail for the damage itself, so the message is searched and not just tested
    // for being there.
    const std::string why = attach_refusal(owner->region()->fd());
    EXPECT_NE(why.find("damaged"), std::string::npos) << d.what << ": " << why;
  }
}

// A region stopped at a place of its key script: taken where the place
// fits the script, refused for the script where it does not.
void expect_place_fits(const std::string& keys, bool fits, const char* what,
                       const std::function<void(console::HeadlessProgress&)>& stop_at) {
  // The place is written into the owner's headless progress before the program attaches with the
  // script. A misfit must be blamed on the key script, which tells it apart from a region refused
  // as damaged.
  auto owner = make_owner();
  stop_at(owner->state().headless);
  const std::string why = attach_refusal(owner->region()->fd(), keys);
  if (fits)
    EXPECT_EQ(why, "") << what;
  else
    EXPECT_NE(why.find("key script"), std::string::npos) << what << ": " << why;
}

TEST(MachineRegion, ThePlaceInTheKeyScriptMustFitTheScript) {
  const std::string keys = "keys ab\nkey Enter\nsnap one @5\n";  // two steps, one scheduled snapshot
  struct Place {
    const char* what;
    std::uint32_t step, character, in_keys;
    std::uint64_t scheduled;
    bool fits;
  };
  // step counts the steps already begun, so in_keys speaks of the step before it. At step 1 the
  // script is inside "keys ab": character 1 means a was given and b is due, while character 2 is
  // past the text. At step 2 the step begun is "key Enter", which has no characters to be inside.
  // Step 2 without in_keys is the end of the script, and 3 is past it. With one snapshot
  // scheduled, a scheduled value of 1 fits and 2 does not.
  const Place places[] = {
      {"start", 0, 0, 0, 0, true},
      {"inside keys", 1, 1, 1, 0, true},
      {"used up", 2, 0, 0, 1, true},
      {"past the last step", 3, 0, 0, 0, false},
      {"far past", 1u << 31, 0, 0, 0, false},
      {"character past the text", 1, 2, 1, 0, false},
      {"keys before any step", 0, 0, 1, 0, false},
      {"keys in a key step", 2, 0, 1, 0, false},
      {"unknown scheduled snapshot", 0, 0, 0, 2, false},
  };
  for (const Place& p : places)
    expect_place_fits(keys, p.fits, p.what, [&](console::HeadlessProgress& h) {
      h.next_step = p.step;
      h.next_char = p.character;
      h.in_keys_step = p.in_keys;
      h.scheduled_done = p.scheduled;
    });
}

TEST(MachineRegion, ARunningWaitAndTheLastKeyMustFitTheScriptAndTheClock) {
  // "wait 2" is the second step, so a wait can be running only when step is 2.
  const std::string keys = "keys ab\nwait 2\nkey Enter\n";
  struct Place {
    const char* what;
    std::uint32_t step;
    double now, wait_until, last_key;
    bool fits;
  };
  // A wait_until of -1 means that no wait is running. In the first place 1.5 s remain of a 2 s
  // wait, which fits; an end at 4e8 would hold the program far longer than the step allows.
  // Equality is accepted, both for a wait ending now and for a key given now. A last key later
  // than the clock is refused.
  const Place places[] = {
      {"in the wait", 2, 1.0, 2.5, 0.5, true},
      {"the wait just over", 2, 2.5, 2.5, 0.5, true},
      {"no wait", 3, 3.0, -1, 3.0, true},
      {"a wait longer than its step", 2, 1.0, 4e8, 0.5, false},
      {"a wait in a keys step", 1, 1.0, 2.0, 0.5, false},
      {"a wait before any step", 0, 0.0, 1.0, 0.0, false},
      {"a key still to come", 3, 1.0, -1, 5e11, false},
  };
  for (const Place& p : places)
    expect_place_fits(keys, p.fits, p.what, [&](console::HeadlessProgress& h) {
      h.next_step = p.step;
      h.virtual_seconds = p.now;
      h.wait_until = p.wait_until;
      h.last_key_at = p.last_key;
    });
}

TEST(MachineRegion, ARegionWhoseOwnerIsGoneIsRefused) {
  // The sleeper stays alive through all the cases, so its refusal cannot be for being gone: it is
  // a running process that did not start this program.
  const pid_t sleeper = ::fork();
  if (sleeper == 0) {
    ::pause();
    ::_exit(0);
  }
  const struct {
    pid_t owner;
    const char* says;
  } cases[] = {{dead_process(), "is gone"}, {sleeper, "did not start this program"}, {0, "is gone"}};
  // The owner number is overwritten in a region that is otherwise sound. 0 must count as gone
  // although kill(2) accepts it, where it means the caller's own process group.
  for (const auto& c : cases) {
    auto owner = make_owner();
    owner->state().owner = c.owner;
    const std::string why = attach_refusal(owner->region()->fd());
    EXPECT_NE(why.find(c.says), std::string::npos) << c.owner << ": " << why;
    // The message must also name the process number, so the user can tell which owner was meant.
    EXPECT_NE(why.find(std::to_string(c.owner)), std::string::npos) << why;
  }
  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
}

TEST(MachineRegion, ADescriptorThatIsNoRegionIsRefused) {
  console::testing::TempDir dir;
  // The file has exactly the size of a region, so its length alone cannot be the reason for the
  // refusal.
  console::testing::write_file(dir / "machine", std::string(sizeof(MachineState), '\0'));
  const int file = ::open((dir / "machine").c_str(), O_RDWR | O_CLOEXEC);
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  // This is the same kind of memory and the right size, but it carries no seals against resizing,
  // so its length could still change under a program that maps it.
  const int unsealed = ::memfd_create("other", MFD_CLOEXEC);
  ASSERT_EQ(::ftruncate(unsealed, sizeof(MachineState)), 0);
  for (const int fd : {file, pipe_ends[0], unsealed})
    EXPECT_NE(attach_refusal(fd).find("not a machine region"), std::string::npos) << fd;
  for (const int fd : {file, pipe_ends[0], pipe_ends[1], unsealed}) ::close(fd);
}

// Shrinking the region would make the others die of SIGBUS when they touch a page past the new
// end. Both a smaller and a larger size must be refused, even through the owner's own descriptor.
TEST(MachineRegion, NobodyCanCutTheRegionUnderTheOthers) {
  auto owner = make_owner();
  EXPECT_NE(::ftruncate(owner->region()->fd(), 4096), 0);
  EXPECT_NE(::ftruncate(owner->region()->fd(), 2 * static_cast<off_t>(sizeof(MachineState))), 0);
}

// Makes a region under a file size limit that leaves no room for it.
void create_in_full_memory() {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny{};
  // The hard limit is lowered along with the soft one. With SIGXFSZ ignored, going over it comes
  // back as an error that create() can report.
  tiny.rlim_cur = tiny.rlim_max = 4096;
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  try {
    console::MachineRegion::create();
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    // Status 2 and the text on stderr are what the test matches; if create() succeeds, the
    // function ends with 0 and the test fails.
    std::exit(2);
  }
  std::exit(0);
}

// EXPECT_EXIT runs the statement in a child process, so the tiny limit and the exit do not touch
// the test program.
TEST(MachineRegion, AFullMemoryIsAMessageNotACrash) {
  // The region is allocated whole at the start: no room is an error there,
  // never a SIGBUS at some later write.
  EXPECT_EXIT(create_in_full_memory(), ::testing::ExitedWithCode(2), "cannot allocate the machine's memory");
}

// The text is read twice through one descriptor, so a read must not use it up for the next
// program. The write between the two reads must fail and leave the text as it was.
TEST(HandedKeyScript, EveryProgramReadsTheSameTextAndNoneCanChangeIt) {
  const std::string text = "keys ciao\nkey Enter\n";
  console::HandedKeyScript script(text);
  EXPECT_EQ(console::read_handed_key_script(script.fd()), text);
  EXPECT_LT(::pwrite(script.fd(), "x", 1, 0), 0);
  EXPECT_EQ(console::read_handed_key_script(script.fd()), text);

  const int unsealed = ::memfd_create("other", MFD_CLOEXEC);
  // The content is a valid script, so the refusal below comes from the missing seals and not from
  // the text.
  ASSERT_EQ(::write(unsealed, "keys x\n", 7), 7);
  EXPECT_THROW(console::read_handed_key_script(unsealed), std::runtime_error);
  ::close(unsealed);
}

// What the reader of TR5_KEYS says about a file, or "" when it reads it.
std::string refusal_of(const std::string& file) {
  try {
    console::read_key_script_file(file);
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

// Covers the kinds of file and the size limit together. A regular file can be measured before it
// is read, but a pipe has no size to ask for, so its limit has to hold while the bytes arrive.
TEST(KeyScriptFile, OnlyAFileOrAPipeWithinTheCapIsRead) {
  console::testing::TempDir dir;
  const auto small = dir / "small.keys";
  console::testing::write_file(small, "keys ciao\n");
  EXPECT_EQ(console::read_key_script_file(small.string()), "keys ciao\n");
  // One byte over the cap, without writing it: a sparse file.
  const auto large = dir / "large.keys";
  console::testing::write_file(large, "");
  // Growing the file this way sets its length without storing the data, so the test needs no 64 MB
  // of disk.
  std::filesystem::resize_file(large, console::kLargestKeyScript + 1);
  // A pipe that never ends, cut off at the cap.
  const auto pipe = dir / "endless.keys";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A thread is needed because opening a FIFO for writing blocks until a reader opens it, which
  // happens in the loop below.
  std::thread endless([&] {
    ::signal(SIGPIPE, SIG_IGN);
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    const std::string chunk(65536, 'k');
    // Runs until the reader closes its end; with SIGPIPE ignored, write then returns -1 instead of
    // ending the whole test process.
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::close(fd);
  });
  // /dev/zero is a device that never ends and the folder is no stream of bytes, so both are
  // refused by kind; the sparse file and the pipe are refused by size.
  const struct {
    std::string file;
    const char* says;
  } refused[] = {{"/dev/zero", "is neither a file nor a pipe"},
                 {dir.str(), "is neither a file nor a pipe"},
                 {large.string(), "is larger than 64 MB"},
                 {pipe.string(), "is larger than 64 MB"},
                 {(dir / "none").string(), "cannot be read: No such file or directory"}};
  for (const auto& c : refused)
    EXPECT_EQ(refusal_of(c.file), "the key script " + c.file + " " + c.says);
  // The join returns only because the reader opened the pipe and closed it again at the cap. A
  // reader that refused it unopened would leave the thread blocked in open.
  endless.join();
}

}  // namespace
