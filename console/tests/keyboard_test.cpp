/*
 * Tests the key buffer and the reads built on it, with a fresh machine for each test. Keys come
 * from direct pushes or from a key script whose steps are delivered as the program reads. Waiting
 * moves the machine's own clock, so elapsed time can be compared with exact seconds.
 */
#include <gtest/gtest.h>

#include "console/headless.h"
#include "console/machine.h"

namespace {
console::Settings script(const std::string& keys) {
  console::Settings s;
  s.keys_script = keys;
  return s;
}
}  // namespace

TEST(Keyboard, HoldsFifteenKeysAndBeepsOnTheSixteenth) {
  console::Settings s;
  console::Machine m(s, "test");
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(m.keyboard().push({static_cast<std::uint8_t>('a' + i), 0}));
  EXPECT_FALSE(m.keyboard().push({'z', 0}));
  EXPECT_EQ(console::headless_record(m).sound_log().size(), 1u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(m.keyboard().poll()->code, 'a' + i);
}

TEST(Keyboard, PollGivesExtendedKeysAsZeroAndScanCode) {
  console::Machine m(script("key Alt+F10\nkey Up\nkeys q\n"), "test");
  auto k = m.keyboard().poll();
  ASSERT_TRUE(k);
  EXPECT_TRUE(k->is_extended(113));
  EXPECT_TRUE(m.keyboard().poll()->is_extended(72));
  EXPECT_TRUE(m.keyboard().poll()->is('q'));
  EXPECT_FALSE(m.keyboard().poll());
}

TEST(Keyboard, FlushDropsWhatWasTypedAhead) {
  console::Machine m(script("typeahead abc\nkeys d\n"), "test");
  // Taking a leaves b and c in the buffer for the flush to drop; d belongs to a later step, so it
  // survives.
  EXPECT_TRUE(m.keyboard().wait().is('a'));
  m.keyboard().flush();
  EXPECT_TRUE(m.keyboard().wait().is('d'));
}

TEST(Keyboard, LineInputEchoesAndEditsWithBackspace) {
  console::Machine m(script("keys Rossx\nkey Backspace\nkeys i è\nkey Enter\n"), "test");
  m.screen().locate(6, 37);
  EXPECT_EQ(m.keyboard().input_line(), "Rossi è");
  EXPECT_EQ(m.screen().char_at(6, 37), 'R');
  EXPECT_EQ(m.screen().char_at(6, 41), 'i');
  // è is the seventh character, at column 37 + 6 = 43; the screen holds its CP437 byte while
  // input_line returns UTF-8.
  EXPECT_EQ(m.screen().char_at(6, 43), 138);
  EXPECT_EQ(m.screen().row(), 7);
}

TEST(Keyboard, LineInputStopsAt255Characters) {
  console::Machine m(script("keys " + std::string(300, 'a') + "\nkey Enter\n"), "test");
  EXPECT_EQ(m.keyboard().input_line().size(), 255u);
}

TEST(Keyboard, WaitForEndsWithAKeyOrTheTime) {
  console::Machine m(script("wait 5\nkeys x\n"), "test");
  // The key is due at 5 s, so this wait ends empty at 2 s and the next ends early, at 5 s instead
  // of 12.
  EXPECT_FALSE(m.keyboard().wait_for(2));
  EXPECT_NEAR(m.clock().elapsed(), 2, 1e-9);
  auto k = m.keyboard().wait_for(10);
  ASSERT_TRUE(k);
  EXPECT_TRUE(k->is('x'));
  EXPECT_NEAR(m.clock().elapsed(), 5, 1e-9);
}
