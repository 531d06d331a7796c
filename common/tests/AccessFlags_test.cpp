/*
 * Checks the three forms of a flag set against each other: the 32-character text, the 32-bit value
 * and the four stored bytes. Flag 1 is the highest bit and flag 32 the lowest.
 */
#include "common/AccessFlags.h"

#include <gtest/gtest.h>

namespace {

TEST(AccessFlags, LettersAreBitsFromTheTop) {
  AccessFlags flags;
  flags.fromText("AZ16");
  // Flag n is bit 32 - n: A is flag 1 (bit 31), Z flag 26 (bit 6), the digit 1 flag 27 (bit 5) and
  // 6 flag 32 (bit 0).
  EXPECT_EQ((1u << 31) | (1u << 6) | (1u << 5) | 1u, flags.value());
  EXPECT_STREQ("A------------------------Z1----6", flags.toText().text());
  EXPECT_TRUE(flags.test(1));
  EXPECT_TRUE(flags.test(26));
  EXPECT_TRUE(flags.test(27));
  EXPECT_TRUE(flags.test(32));
  EXPECT_FALSE(flags.test(2));

  // Case is ignored, other characters too; fromText replaces everything.
  flags.fromText("b-c 7 0 x!");
  EXPECT_STREQ("-BC--------------------X--------", flags.toText().text());
  flags.fromText("");
  EXPECT_EQ(0u, flags.value());
}

TEST(AccessFlags, SingleFlagsAndSets) {
  AccessFlags flags(0);
  EXPECT_TRUE(flags.set(1));
  EXPECT_TRUE(flags.set(32));
  // Numbers outside 1 to 32 are refused with false, and the value checked below shows that they
  // set no bit.
  EXPECT_FALSE(flags.set(0));
  EXPECT_FALSE(flags.set(33));
  EXPECT_FALSE(flags.test(0));
  EXPECT_FALSE(flags.test(33));
  EXPECT_EQ(0x80000001u, flags.value());
  EXPECT_TRUE(flags.reset(1));
  EXPECT_FALSE(flags.reset(-1));
  EXPECT_EQ(0x00000001u, flags.value());

  flags.add("ABC");
  // Bit 1 is flag 31, shown as the digit 5; the 6 comes from set(32) above.
  flags.add(AccessFlags(0x00000002u));
  EXPECT_STREQ("ABC---------------------------56", flags.toText().text());
  flags.remove("b6");
  flags.remove(AccessFlags(0x80000000u));
  EXPECT_STREQ("--C---------------------------5-", flags.toText().text());
  flags.clear();
  EXPECT_EQ(0u, flags.value());
}

TEST(AccessFlags, StoredLittleEndian) {
  std::uint8_t bytes[4];
  AccessFlags(0x80000021u).store(bytes);
  EXPECT_EQ(0x21, bytes[0]);
  EXPECT_EQ(0x00, bytes[1]);
  EXPECT_EQ(0x00, bytes[2]);
  EXPECT_EQ(0x80, bytes[3]);
  EXPECT_EQ(0x80000021u, AccessFlags::load(bytes).value());
}

} // namespace
