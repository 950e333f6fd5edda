#pragma once
// What each generator of disk data does with the bytes it made: writes
// them to the file named on its command line, whole or not at all.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>

namespace tools {

// The exit status of `tool`: 0 once the file holds the bytes `make` gives;
// 2 for a call without exactly one file name (`what` it should be); 1 when
// the file cannot be written, which then stays as it was.
inline int write_output(int argc, char** argv, const std::string& tool, const std::string& what,
                        const std::function<std::string()>& make) {
  if (argc != 2) {
    std::cerr << "usage: " << tool << " " << what << "\n";
    return 2;
  }
  const std::filesystem::path target = argv[1];
  const std::filesystem::path part = target.string() + ".tmp";
  const std::string bytes = make();
  std::ofstream out(part, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  std::error_code error;
  if (out) std::filesystem::rename(part, target, error);
  if (!out || error) {
    std::filesystem::remove(part, error);
    std::cerr << tool << ": cannot write " << target.string() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tools
