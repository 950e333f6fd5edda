#pragma once
// Running display_probe under real clients (tmux, Xvfb) from the tests.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace display_tests {

inline bool have_tool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Waits up to `seconds` for a file to appear; gives up early when `or_else`
// (a file that says it never will) appears first.
inline bool wait_for_file(const std::filesystem::path& p, double seconds, const std::filesystem::path& or_else = {}) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (std::filesystem::exists(p)) return true;
    if (!or_else.empty() && std::filesystem::exists(or_else)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::filesystem::exists(p);
}

// Runs `command` until it prints `want`, for up to `seconds`; returns the last output.
inline std::string wait_for_output(const std::string& command, const std::string& want, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    std::string got = run_output(command);
    if (got == want || std::chrono::steady_clock::now() >= until) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Waits until keys.txt holds `lines` lines.
inline std::string wait_for_keys(const std::filesystem::path& dir, int lines, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string text;
  for (;;) {
    text = read_text(dir / "keys.txt");
    int n = 0;
    for (char c : text) n += c == '\n';
    if (n >= lines || std::chrono::steady_clock::now() >= until) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

inline std::filesystem::path fresh_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("tr5_display_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace display_tests
