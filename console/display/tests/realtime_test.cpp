// The wall-clock display: key buffer, waits across threads and processes,
// the power switch, idle polling and the tone ring.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "console/machine.h"
#include "probe_support.h"
#include "realtime/realtime_display.h"
#include "shared/tone_ring.h"

namespace {

using namespace console;
using console::realtime::RealtimeDisplay;

struct Fresh {
  Fresh() { reset_state(state, 640, false); }
  MachineState state;
};

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

TEST(RealtimeTest, FullBufferDropsTheSixteenthKey) {
  Settings s;
  Machine m(s, "t");
  for (int i = 0; i < kKeyBufferSize; ++i)
    EXPECT_TRUE(m.state().keys.push(Key{static_cast<std::uint8_t>('a' + i), 0}));
  EXPECT_FALSE(m.state().keys.push(Key{'z', 0}));
  // The program reads them in order through the console's keyboard.
  for (int i = 0; i < kKeyBufferSize; ++i) {
    auto k = m.keyboard().poll();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->code, 'a' + i);
  }
  EXPECT_TRUE(m.state().keys.push(Key{0, 72}));
  auto k = m.keyboard().poll();
  ASSERT_TRUE(k);
  EXPECT_TRUE(k->is_extended(72));
}

TEST(RealtimeTest, WaitForKeyWakesWhenAnotherThreadTypes) {
  Fresh f;
  RealtimeDisplay d(f.state, nullptr);
  const auto begin = std::chrono::steady_clock::now();
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    f.state.keys.push(Key{'x', 0});
  });
  d.wait(Display::forever, true);
  typist.join();
  EXPECT_FALSE(f.state.keys.empty());
  EXPECT_LT(seconds_since(begin), 0.9);  // not the one-second recheck
}

TEST(RealtimeTest, WaitForKeyWakesWhenAnotherProcessTypes) {
  // The state in a shared mapping, as tr5 keeps it; the futex must not be
  // the process-private kind.
  void* map = mmap(nullptr, sizeof(MachineState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* state = static_cast<MachineState*>(map);
  reset_state(*state, 640, false);
  RealtimeDisplay d(*state, nullptr);
  const pid_t child = fork();
  if (child == 0) {
    usleep(100000);
    state->keys.push(Key{'y', 0});
    _exit(0);
  }
  const auto begin = std::chrono::steady_clock::now();
  d.wait(Display::forever, true);
  const double took = seconds_since(begin);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_FALSE(state->keys.empty());
  EXPECT_LT(took, 0.9);
  munmap(map, sizeof(MachineState));
}

TEST(RealtimeTest, ProgramHaltsWhenTheProcessShowingItDies) {
  // tr5 (the child here) starts a program (the grandchild) and dies; the
  // program, waiting for a key nobody can type, halts within a second or so.
  void* map = mmap(nullptr, sizeof(MachineState) + 64, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* state = static_cast<MachineState*>(map);
  auto* verdict = reinterpret_cast<std::atomic<int>*>(static_cast<char*>(map) + sizeof(MachineState));
  reset_state(*state, 640, false);
  verdict->store(0);
  const pid_t tr5 = fork();
  if (tr5 == 0) {
    if (fork() == 0) {
      const pid_t owner = getppid();
      RealtimeDisplay d(*state, nullptr);
      verdict->store(3);  // started while its owner lives
      display_tests::wait_until([&] { return getppid() != owner; });
      try {
        d.wait(Display::forever, true);
        verdict->store(2);
      } catch (const MachineHalt&) {
        verdict->store(1);
      }
      _exit(0);
    }
    display_tests::wait_until([&] { return verdict->load() == 3; });
    _exit(0);
  }
  waitpid(tr5, nullptr, 0);
  display_tests::wait_until([&] { return verdict->load() == 1 || verdict->load() == 2; });
  EXPECT_EQ(verdict->load(), 1);
  munmap(map, sizeof(MachineState) + 64);
}

TEST(RealtimeTest, PowerOffHaltsWaitsAndPolls) {
  Fresh f;
  RealtimeDisplay d(f.state, nullptr);
  std::thread off([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    f.state.switch_off();
  });
  EXPECT_THROW(d.wait(Display::forever, true), MachineHalt);
  off.join();
  EXPECT_THROW(d.keyboard_empty(KeyRead::poll), MachineHalt);
  EXPECT_THROW(d.wait(d.now() + 10, false), MachineHalt);
  EXPECT_THROW(d.sound(440, 1), MachineHalt);
}

// A row's polls pass at once only while no key waits, and never past the
// power switch.
TEST(RealtimeTest, QuietPollsPassWhileNoKeyWaits) {
  Fresh f;
  RealtimeDisplay d(f.state, nullptr);
  EXPECT_TRUE(d.pass_quiet_polls(195));
  f.state.keys.push(Key{'x', 0});
  EXPECT_FALSE(d.pass_quiet_polls(195));
  EXPECT_FALSE(f.state.keys.empty()) << "the key is left for the poll that takes it";
  f.state.switch_off();
  EXPECT_THROW(d.pass_quiet_polls(195), MachineHalt);
}

TEST(RealtimeTest, TimedWaitLastsItsTime) {
  Fresh f;
  RealtimeDisplay d(f.state, nullptr);
  const double start = d.now();
  d.wait(start + 0.2, false);
  EXPECT_GE(d.now() - start, 0.2);
  EXPECT_LT(d.now() - start, 0.5);
}

// Counts the rests of a polling loop instead of taking them, so what is
// tested is whether a poll sleeps, not how long the machine took.
class CountedRests : public RealtimeDisplay {
 public:
  using RealtimeDisplay::RealtimeDisplay;
  std::vector<double> rests;

 protected:
  void rest_until_key(std::uint32_t, double seconds) override { rests.push_back(seconds); }
};

TEST(RealtimeTest, IdlePollingSleepsOnlyWhenNothingChanges) {
  Fresh f;
  CountedRests d(f.state, nullptr);
  // A loop that draws between polls never sleeps.
  for (int i = 0; i < 2000; ++i) {
    f.state.screen_version.fetch_add(1);
    d.keyboard_empty(KeyRead::poll);
  }
  EXPECT_TRUE(d.rests.empty());
  // A loop that only polls sleeps once its quick polls are used up. A loaded
  // machine may hold this thread between two polls long enough for them to
  // count as a loop at work: the polls are tried again until a run of them
  // is not held.
  for (int attempt = 0; attempt < 20 && d.rests.empty(); ++attempt) {
    for (int i = 0; i < RealtimeDisplay::kQuickPolls + 20; ++i) d.keyboard_empty(KeyRead::poll);
  }
  ASSERT_FALSE(d.rests.empty());
  EXPECT_EQ(d.rests.front(), RealtimeDisplay::kIdleSleep);
}

// A tone asked for within the join window after the last one ends starts
// exactly where it ended, whatever the wake-up delay; one asked for later
// starts when asked. A loaded machine may wake too late for the window:
// the run is tried again until it wakes within it.
TEST(RealtimeTest, JoinedTonesAreQueuedBackToBack) {
  constexpr double kJoinWindow = 0.020;
  for (int attempt = 0; attempt < 50; ++attempt) {
    Fresh f;
    RealtimeDisplay d(f.state, nullptr);
    d.sound(440, 0.05);
    d.wait(d.now() + 0.05, false);
    d.sound(660, 0.05);
    auto a = shared::pop_tone(f.state), b = shared::pop_tone(f.state);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->frequency, 660);
    EXPECT_FALSE(shared::pop_tone(f.state));
    const double end = a->start + a->seconds;
    if (b->start == end) return;  // exactly
    EXPECT_GE(b->start, end + kJoinWindow) << "not joined, though asked for within the window";
  }
  FAIL() << "never woke within the join window";
}

TEST(RealtimeTest, ToneRingDropsWhenNobodyPlays) {
  Fresh f;
  for (int i = 0; i < 100; ++i) shared::push_tone(f.state, {440, 0.1, 0.1 * i});
  int n = 0;
  while (shared::pop_tone(f.state)) ++n;
  EXPECT_EQ(n, 64);
}

}  // namespace
