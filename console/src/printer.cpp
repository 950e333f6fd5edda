#include "console/printer.h"

#include <cerrno>
#include <cstdio>

#include "console/cp437.h"
#include "console/machine.h"

namespace console {

namespace {
constexpr std::size_t kPrinterColumns = 80;
}

Printer::Printer(Machine& machine) : machine_(machine) {}

void Printer::emit(const std::string& cp437_line) {
  const std::string& where = machine_.settings().printer;
  if (where == "off") machine_.fail(error::printer_not_ready);
  std::string path = where.empty() ? (machine_.disk().directory() / "stampante.txt").string() : where;
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) machine_.fail(error::printer_not_ready, path);
  std::string out = cp437_line + "\r\n";
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) machine_.fail(error::device_io_error, path);
}

void Printer::print(std::string_view utf8) {
  if (machine_.settings().printer == "off") machine_.fail(error::printer_not_ready);
  line_ += cp437::from_utf8(utf8);
  while (line_.size() > kPrinterColumns) {
    emit(line_.substr(0, kPrinterColumns));
    line_.erase(0, kPrinterColumns);
  }
}

void Printer::print_line(std::string_view utf8) {
  print(utf8);
  line_end();
}

void Printer::line_end() {
  std::string line;
  line.swap(line_);
  emit(line);
}

void Printer::tab(int column) {
  if (machine_.settings().printer == "off") machine_.fail(error::printer_not_ready);
  if (column < 1) column = 1;
  if (column > static_cast<int>(kPrinterColumns)) column = static_cast<int>(kPrinterColumns);
  if (line_.size() >= static_cast<std::size_t>(column)) line_end();
  line_.append(column - 1 - line_.size(), ' ');
}

}  // namespace console
