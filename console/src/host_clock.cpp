/*
 * Reads the host's clocks as seconds in a double: a monotonic one fit for measuring intervals, and
 * the local wall clock counted from midnight, with its fraction.
 */
#include "private/host_clock.h"

#include <ctime>

namespace console::host_clock {

namespace {
double seconds_of(const timespec& ts) { return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9; }
}  // namespace

double monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return seconds_of(ts);
}

double time_of_day() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace console::host_clock
