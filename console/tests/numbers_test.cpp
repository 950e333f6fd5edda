/*
 * Tests how numbers become text and text becomes numbers. Table-driven cases compare the plain
 * print and data forms, the mask formatting of format_using and the leading-number parser value_of
 * with exact expected results. A last test joins two directions by writing doubles in data form
 * and reading them back. Each table has a case struct, a PrintTo that labels failures and one
 * parameterised test body.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "console/failure.h"
#include "console/numbers.h"

using console::format_using;

// The print form keeps a place for the sign, blank when the number is not negative, and adds a
// trailing space; the data form has neither, so 5 gives " 5 " and "5".
struct FormCase {
  double value;
  bool single;
  const char* print;
  const char* data;
};

// googletest finds this by argument-dependent lookup and shows its text for a failing case instead
// of the raw bytes of the struct.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.print; }

class PrintForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(PrintForm, WritesAsTheMachineDid) {
  const auto& c = GetParam();
  // Singles are narrowed to float before the call, so a table value such as 500.0 / 7.0 is tested
  // with the precision a float really has.
  if (c.single) {
    EXPECT_EQ(console::print_single(static_cast<float>(c.value)), c.print);
    EXPECT_EQ(console::data_single(static_cast<float>(c.value)), c.data);
  } else {
    EXPECT_EQ(console::print_double(c.value), c.print);
    EXPECT_EQ(console::data_double(c.value), c.data);
  }
}

// The pair 9999999 and 1E+07 marks the switch to an exponent: seven digits still fit a single,
// eight do not. Doubles write their exponent with D where singles use E, and a zero before the
// point is dropped in both.
INSTANTIATE_TEST_SUITE_P(Forms, PrintForm,
                         ::testing::Values(FormCase{-1, true, "-1 ", "-1"}, FormCase{5, true, " 5 ", "5"},
                                           FormCase{0, true, " 0 ", "0"}, FormCase{0.5, true, " .5 ", ".5"},
                                           FormCase{-0.5, true, "-.5 ", "-.5"},
                                           FormCase{2.0f / 3.0f * 100.0f, true, " 66.66667 ", "66.66667"},
                                           FormCase{500.0 / 7.0, true, " 71.42857 ", "71.42857"},
                                           FormCase{230, true, " 230 ", "230"},
                                           FormCase{1e7, true, " 1E+07 ", "1E+07"},
                                           FormCase{9999999, true, " 9999999 ", "9999999"},
                                           FormCase{1.0 / 300, true, " 3.333333E-03 ", "3.333333E-03"},
                                           FormCase{0.0128205128205128, false, " .0128205128205128 ",
                                                    ".0128205128205128"},
                                           FormCase{-2, false, "-2 ", "-2"},
                                           FormCase{1e17, false, " 1D+17 ", "1D+17"},
                                           FormCase{1260.1112, false, " 1260.1112 ", "1260.1112"}));

TEST(PrintForm, SingleValuesKeepSevenSignificantDigits) {
  EXPECT_EQ(console::str_single(1.0f / 3.0f), " .3333333");
  EXPECT_EQ(console::str_single(2.0f / 3.0f), " .6666667");  // the last digit is rounded
  EXPECT_EQ(console::str_single(1234567.5f), " 1234568");     // a half goes away from zero
}

struct MaskCase {
  const char* mask;
  double value;
  bool single;
  const char* expected;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.mask << " " << c.value; }

class Masks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masks, FormatLikePrintUsing) {
  const auto& c = GetParam();
  // The braced list holds one value, as a float or a double, so the same mask can be checked
  // against either precision.
  std::string got = c.single ? format_using(c.mask, {static_cast<float>(c.value)}) : format_using(c.mask, {c.value});
  EXPECT_EQ(got, c.expected) << c.mask << " with " << c.value;
}

// A leading % marks a number wider than its field. The mask ######, is seven wide, so 117,015 just
// fits while 1,000,000 needs nine and overflows. The values 0.125 and 2.5 are exact in binary, so
// they are true halves, and rounding to even would give 0.12 and 2 instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, Masks,
    ::testing::Values(MaskCase{"#######,", 1260.11, false, "   1,260"},
                      MaskCase{"######,", 1000000, false, "%1,000,000"},
                      MaskCase{"######,", 117015, false, "117,015"}, MaskCase{"###,", 260, false, " 260"},
                      MaskCase{"###,", 1300, false, "%1,300"}, MaskCase{"####", 10000, false, "%10000"},
                      MaskCase{"####", 15, true, "  15"}, MaskCase{"###", -1, true, " -1"},
                      MaskCase{"Percent.  =###.##", 66.67, true, "Percent.  = 66.67"},
                      MaskCase{"###.##", 0.125, false, "  0.13"},   // halves away from zero
                      MaskCase{"###", 2.5, false, "  3"}, MaskCase{"###", -2.5, false, " -3"},
                      MaskCase{"#######,", 450.0577, false, "     450"},
                      MaskCase{"######,", 2575.89696, false, "  2,576"}));

TEST(Masks, TwoFieldsAndLiterals) {
  EXPECT_EQ(format_using("X=###  Y=###", {17, 5}), "X= 17  Y=  5");
  EXPECT_EQ(format_using("X=###", {196}), "X=196");
}

TEST(Masks, TextFields) {
  // The two backslashes and the four blanks between them make a field six wide, so abc gets three
  // blanks of padding before the literal blank and bar. The next mask is four wide and cuts its
  // text to abcd.
  EXPECT_EQ(format_using("│ \\    \\ │", {"abc"}), "│ abc    │");
  EXPECT_EQ(format_using("\\  \\", {"abcdef"}), "abcd");
  // & takes the whole text and ! its first character.
  EXPECT_EQ(format_using("&!", {"più", "xyz"}), "piùx");
}

TEST(Masks, UsedAgainWhileValuesRemain) { EXPECT_EQ(format_using("##", {1, 2, 3}), " 1 2 3"); }

TEST(Masks, TextForANumberFieldIsATypeMismatch) {
  // The mismatch is refused both ways: text in a number field, and a number in a text field.
  EXPECT_THROW(format_using("###", {"x"}), console::Failure);
  EXPECT_THROW(format_using("&", {3}), console::Failure);
}

struct ValueCase {
  const char* text;
  double value;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ValueOf : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueOf, ReadsTheLeadingNumber) { EXPECT_DOUBLE_EQ(console::value_of(GetParam().text), GetParam().value); }

// Blanks are skipped even between digits, so "8 5" is 85. Reading stops at the first character
// that cannot go on with the number: "1.2.3" gives 1.2, and "7E" gives 7 because no exponent
// digits follow. Text without a leading number gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, ValueOf,
                         ::testing::Values(ValueCase{"85", 85}, ValueCase{"8 5", 85}, ValueCase{"", 0},
                                           ValueCase{"  ", 0}, ValueCase{"abc", 0}, ValueCase{"12abc", 12},
                                           ValueCase{" -3 ", -3}, ValueCase{".5", 0.5},
                                           ValueCase{" 1.5D-09 ", 1.5e-9}, ValueCase{"2E+3", 2000},
                                           ValueCase{"7E", 7}, ValueCase{"1.2.3", 1.2}));

// The exponent is far beyond a double's range, and the result is held at the largest finite value
// instead of becoming infinity.
TEST(ValueOf, HugeExponentsStayFinite) { EXPECT_EQ(console::value_of("1E999"), DBL_MAX); }

// The tolerance is relative, about 1.25e-15 for -1.25, since the decimal text need not give back
// the last bit of the double.
TEST(DataForm, DoubleValuesReadBackThroughValueOf) {
  for (double v : {0.0128205128205128, -1.25, 7.0 * 0.0128205128205128 - 2, 1e-9})
    EXPECT_NEAR(console::value_of(console::data_double(v)), v, std::abs(v) * 1e-15);
}
