#pragma once
// Numbers as text, the way the machine's BASIC wrote them.
//  print form: " 5 ", "-1 ", " .5 ", " 66.66667 "   (sign or blank, digits, blank)
//  str form:   " 5", "-1"                           (print form without the blank)
//  data form:  "5", "-1", ".5"                       (file items: no blanks)
// Single (32-bit) values keep 7 significant digits, double (64-bit) 16;
// exponents are written with E (single) or D (double).
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace console {

std::string str_single(float value);
std::string str_double(double value);
std::string print_single(float value);
std::string print_double(double value);
std::string data_single(float value);
std::string data_double(double value);
// Print form of a double that reads back as the same value: 16 significant
// digits where they are enough, else 17 (any 16-digit reader still takes it).
std::string print_double_exact(double value);

// Numeric value of a text: its leading number, blanks ignored anywhere,
// E or D exponents accepted, "&H"/"&O" not. No number gives 0.
double value_of(std::string_view text);

// One value for a mask: a single, a double, an exact whole number, or a text.
class UsingValue {
 public:
  UsingValue(float v) : value_(v) {}
  UsingValue(double v) : value_(v) {}
  UsingValue(int v) : value_(static_cast<long long>(v)) {}
  UsingValue(long v) : value_(static_cast<long long>(v)) {}
  UsingValue(long long v) : value_(v) {}
  UsingValue(std::string_view v) : value_(std::string(v)) {}
  UsingValue(const char* v) : value_(std::string(v)) {}
  UsingValue(const std::string& v) : value_(v) {}
  const auto& get() const { return value_; }

 private:
  std::variant<float, double, long long, std::string> value_;
};

// Formats values with a mask (UTF-8 in, UTF-8 out):
//  "#" digit positions, right-aligned, rounded with halves away from zero;
//  "." the decimal point; "," before the point separates thousands and is a
//  position; a value too wide is written whole behind "%"; "&" a whole text;
//  "!" the first character; "\  \" a text field as wide as the backslashes
//  and the blanks between them; "_" makes the next character literal. Other
//  characters are copied. The mask is used again while values remain.
std::string format_using(std::string_view mask, std::initializer_list<UsingValue> values);

}  // namespace console
