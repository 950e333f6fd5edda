/*
 * Tells time, waits and draws random numbers from the state and display of one Machine. Clock
 * keeps nothing but the reference, so Clocks on the same machine share one random sequence.
 */
#include "console/clock.h"

#include <cmath>

#include "console/machine.h"

namespace console {

Clock::Clock(Machine& machine) : machine_(machine) {}

double Clock::elapsed() const { return machine_.display().now(); }

double Clock::timer() const {
  double t = machine_.state().start_time_of_day + machine_.display().now();
  // Wraps at midnight: a start at 86390 plus 15 seconds gives 5.
  return std::fmod(t, 86400.0);
}

void Clock::pause(double seconds) {
  if (!(seconds > 0)) return;
  machine_.screen().flush_glyphs();
  machine_.display().wait(machine_.display().now() + seconds, false);
}

void Clock::randomize(double seed) {
  // splitmix64 of the seed's bits: every seed gives a different sequence.
  std::uint64_t z = static_cast<std::uint64_t>(std::llround(seed * 1000.0)) + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  machine_.state().random_state = z ^ (z >> 31);
}

void Clock::randomize() { randomize(timer()); }

double Clock::random() {
  // xorshift64*: 24 bits, as fine as the machine's single-precision numbers.
  std::uint64_t& x = machine_.state().random_state;
  // Zero must be replaced, as xorshift would map it to zero for ever.
  if (x == 0) x = 0x853c49e6748fea9bULL;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  const std::uint64_t r = x * 0x2545F4914F6CDD1DULL;
  // The top 24 bits over 2^24 stay below 1.
  return static_cast<double>(r >> 40) / 16777216.0;
}

}  // namespace console
