#pragma once
// Failures of the machine's services, numbered as the 1989 machine numbered them.
#include <stdexcept>
#include <string>
#include <string_view>

namespace console {

namespace error {
inline constexpr int illegal_function_call = 5;  // e.g. a position outside the screen
inline constexpr int overflow = 6;
inline constexpr int division_by_zero = 11;
inline constexpr int type_mismatch = 13;
inline constexpr int device_timeout = 24;
inline constexpr int printer_not_ready = 25;  // device fault: printer off or not ready
inline constexpr int out_of_paper = 27;
inline constexpr int bad_file_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int device_io_error = 57;
inline constexpr int disk_full = 61;
inline constexpr int input_past_end = 62;
inline constexpr int bad_file_name = 64;
inline constexpr int permission_denied = 70;
inline constexpr int disk_not_ready = 71;
inline constexpr int path_not_found = 76;
}  // namespace error

// The Italian message of a failure number ("File non trovato").
std::string_view error_message(int code);

// A failure of a service: its number and the location the program had reached
// (see Machine::at). Programs arm a handler as an ordinary try/catch.
class Failure : public std::runtime_error {
 public:
  // At the location of the machine open in this thread.
  explicit Failure(int code, const std::string& detail = {});
  Failure(int code, int location, const std::string& detail);
  int code() const { return code_; }
  int location() const { return location_; }

 private:
  int code_;
  int location_;
};

// Not a failure: the machine is switched off (window closed, key script used
// up). It unwinds through every program handler to the program's entry.
struct MachineHalt {
  int status;
};

// Maps a host errno to the machine's failure number.
int error_from_errno(int host_errno);

}  // namespace console
