// Writes the title picture of elemquiz to the file named on the command line.
#include <fstream>
#include <iostream>

#include "title_picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: elemquiz_picture OUTPUT.img\n";
    return 2;
  }
  const std::string bytes = elemquiz_picture::title_picture_file();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "elemquiz_picture: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
