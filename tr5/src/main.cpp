/*
 * Reads the command line and ends with status 2 on a bad one, or 0 after --help or --version;
 * otherwise the status of run_tr5 is the exit status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  tr5::Options options;
  const std::string error = tr5::parse_command_line(args, options);
  if (!error.empty()) {
    std::fprintf(stderr, "tr5: %s (see tr5 --help)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(tr5::help_text(tr5::user_disk_folder()).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(tr5::version_text().c_str(), stdout);
    return 0;
  }
  return tr5::run_tr5(options);
}
