/*
 * Checks how area numbers 1 to 1000 map to the bits of the 125 bytes, and that other numbers are
 * refused. Area n is bit (n - 1) % 8 of byte (n - 1) / 8, counted from the lowest bit.
 */
#include "common/AreaSet.h"

#include <gtest/gtest.h>

namespace {

TEST(AreaSet, NewSetHasEveryArea) {
  AreaSet areas;
  for (int n = 1; n <= 1000; ++n)
    ASSERT_TRUE(areas.test(n)) << n;
  // toggle() answers the new state, so switching a set area off gives false.
  EXPECT_FALSE(areas.toggle(1));
  EXPECT_EQ(0xFE, areas.bytes()[0]);
  EXPECT_TRUE(areas.toggle(1));
  EXPECT_EQ(0xFF, areas.bytes()[0]);
}

TEST(AreaSet, BitPositions) {
  AreaSet areas;
  areas.clearAll();
  struct Case {
    int area;
    int byte;
    // Area 100 is bit 99 = 12 * 8 + 3, hence byte 12 and 0x08.
    std::uint8_t bit;
  } cases[] = {{1, 0, 0x01}, {8, 0, 0x80}, {9, 1, 0x01}, {100, 12, 0x08}, {1000, 124, 0x80}};
  for (const Case &c : cases) {
    areas.clearAll();
    EXPECT_TRUE(areas.set(c.area));
    for (int i = 0; i < AreaSet::size; ++i)
      ASSERT_EQ(i == c.byte ? c.bit : 0, areas.bytes()[i]) << c.area << " byte " << i;
    EXPECT_TRUE(areas.test(c.area));
    EXPECT_TRUE(areas.reset(c.area));
    EXPECT_FALSE(areas.test(c.area));
  }
  for (int n : {0, 1001, -5}) {
    // Starting full makes a bit wrongly cleared by reset() or toggle() visible.
    areas.setAll();
    EXPECT_FALSE(areas.set(n));
    EXPECT_FALSE(areas.reset(n));
    EXPECT_FALSE(areas.test(n));
    EXPECT_FALSE(areas.toggle(n));
    for (int i = 0; i < AreaSet::size; ++i)
      ASSERT_EQ(0xFF, areas.bytes()[i]);
  }
}

TEST(AreaSet, LoadAndStore) {
  std::uint8_t bytes[AreaSet::size + 2] = {};
  // A marker just behind the set shows whether store() writes too far.
  bytes[AreaSet::size] = 0x77;
  AreaSet areas;
  areas.clearAll();
  areas.set(3);
  areas.set(999);
  areas.store(bytes);
  EXPECT_EQ(0x04, bytes[0]);
  EXPECT_EQ(0x40, bytes[124]);
  EXPECT_EQ(0x77, bytes[125]) << "nothing written past the set";
  AreaSet loaded = AreaSet::load(bytes);
  EXPECT_TRUE(loaded.test(3));
  EXPECT_TRUE(loaded.test(999));
  EXPECT_FALSE(loaded.test(4));
}

} // namespace
