#pragma once
// The host's clocks, read in one place: the machine starts its clock on
// them once, and the real displays keep time by them.
namespace console::host_clock {

// Seconds of the host's monotonic clock.
double monotonic();
// The local time of day: seconds since midnight, with fractions.
double time_of_day();

}  // namespace console::host_clock
