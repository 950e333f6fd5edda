#include <gtest/gtest.h>

#include "console/machine.h"
#include "console/testing.h"

using console::testing::read_file;
using console::testing::TempDir;

TEST(Printer, TabsAndBreaksLongLines) {
  TempDir dir;
  console::Settings s;
  s.printer = (dir / "lpt1").string();
  console::Machine m(s, "test");
  auto& p = m.printer();
  p.tab(48);
  p.print_line("Spettabile");
  p.tab(-5);
  p.print_line("x");
  p.print_line(std::string(85, 'a'));
  p.print("ab");
  p.tab(2);  // left of the head: a new line first
  p.print_line("c");
  EXPECT_EQ(read_file(dir / "lpt1"), std::string(47, ' ') + "Spettabile\r\nx\r\n" + std::string(80, 'a') + "\r\naaaaa\r\nab\r\n c\r\n");
}

TEST(Printer, OffMeansNotReady) {
  console::Settings s;
  s.printer = "off";
  console::Machine m(s, "test");
  try {
    m.printer().print_line("x");
    FAIL();
  } catch (const console::Failure& f) {
    EXPECT_EQ(f.code(), console::error::printer_not_ready);
  }
}

TEST(Clock, StartsAtEightAndRandomNumbersRepeatUnderTheSameSeed) {
  console::Settings s;
  console::Machine m(s, "test");
  EXPECT_DOUBLE_EQ(m.clock().timer(), 8 * 3600.0);
  m.clock().pause(1.5);
  EXPECT_DOUBLE_EQ(m.clock().timer(), 8 * 3600.0 + 1.5);
  m.clock().randomize();
  std::vector<double> first;
  for (int i = 0; i < 100; ++i) first.push_back(m.clock().random());
  m.clock().randomize(8 * 3600.0 + 1.5);
  for (int i = 0; i < 100; ++i) {
    double r = m.clock().random();
    EXPECT_EQ(r, first[i]);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 1);
  }
}
