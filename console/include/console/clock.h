#pragma once
// The time-of-day clock and the random numbers seeded from it.
namespace console {

class Machine;

class Clock {
 public:
  explicit Clock(Machine& machine);

  // Seconds since midnight, with fractions.
  double timer() const;
  // Seconds since the machine started.
  double elapsed() const;
  // Lets time pass; keys typed meanwhile stay in the buffer.
  void pause(double seconds);

  // Seeds the random numbers from a value (the timer, as a rule).
  void randomize(double seed);
  void randomize();
  // The next random number in [0, 1).
  double random();

 private:
  Machine& machine_;
};

}  // namespace console
