// The numeric value of any text, and the number forms of what it gives.
#include <cmath>
#include <cstdint>
#include <string>

#include "console/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  double v = console::value_of(text);
  if (std::isnan(v)) __builtin_trap();
  std::string d = console::print_double(v);
  std::string s = console::print_single(static_cast<float>(v));
  (void)console::format_using("#######,", {v});
  (void)console::format_using("###.##", {static_cast<float>(v)});
  return d.empty() || s.empty();
}
