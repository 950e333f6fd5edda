#pragma once
// The printer port: 80-column lines into the file named by TR5_PRINTER
// (default "stampante.txt" in the disk folder), in UTF-8 unless
// TR5_PRINTER_ENCODING says cp437; "off" makes every print fail as printer
// not ready.
#include <string>
#include <string_view>

namespace console {

class Machine;

class Printer {
 public:
  explicit Printer(Machine& machine);

  void print(std::string_view utf8);
  void print_line(std::string_view utf8 = {});
  // Moves to `column` (below 1 goes to 1); a column left of the head starts
  // a new line first.
  void tab(int column);
  void line_end();

 private:
  void emit(const std::string& cp437_line);
  Machine& machine_;
  std::string line_;  // CP437 bytes of the line being printed
};

}  // namespace console
