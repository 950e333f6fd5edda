// Writes the overview picture "GRAFICO" computed with plotfrac's own code.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "overview.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "use: grafico OUTPUT_FILE\n";
    return 2;
  }
  const std::string bytes = plotfrac::make_overview_picture();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "grafico: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
