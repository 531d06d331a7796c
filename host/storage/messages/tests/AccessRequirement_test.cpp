/*
 * Checks an access requirement in its three forms: text such as 10/A6, the level and flag word it
 * is compared with, and the six stored bytes. Flags count down from the top bit: A is bit 31, Z is
 * bit 6 and the digit 6 is bit 0.
 */
#include <gtest/gtest.h>

#include "host/storage/messages/AccessRequirement.h"

namespace {

// Neither half makes up for the other: level 9 with all flags fails 10, and level 50 with only A
// fails 10/A6.
TEST(AccessRequirement, LevelAndEveryFlagMustBeMet) {
  struct Case {
    const char *requirement;
    std::uint16_t level;
    std::uint32_t flags;
    bool met;
  } cases[] = {
      {"0", 0, 0, true},
      {"10", 9, 0xFFFFFFFF, false},
      {"10", 10, 0, true},
      {"10/A", 10, 0x80000000u, true},
      {"10/A", 10, 0x7FFFFFFFu, false},
      {"10/A6", 50, 0x80000000u, false},
      {"10/A6", 50, 0x80000001u, true},
      {"65535", 65535, 0, true},
  };
  for (const Case &c : cases) {
    AccessRequirement requirement;
    ASSERT_TRUE(AccessRequirement::parse(c.requirement, requirement)) << c.requirement;
    EXPECT_EQ(requirement.isMetBy(c.level, c.flags), c.met) << c.requirement << " " << c.level;
  }
}

TEST(AccessRequirement, ParsesAndPrintsTheSysopsForm) {
  AccessRequirement requirement;
  // Lower-case letters are accepted, and toText() gives them back as capitals.
  ASSERT_TRUE(AccessRequirement::parse("50/bz1", requirement));
  EXPECT_EQ(requirement.minimumLevel, 50);
  EXPECT_EQ(requirement.flags, (1u << 30) | (1u << 6) | (1u << 5));
  EXPECT_EQ(requirement.toText(), "50/BZ1");
  for (const char *bad : {"", "x", "65536", "10/!", "-1", "10/A-"})
    EXPECT_FALSE(AccessRequirement::parse(bad, requirement)) << bad;
  EXPECT_EQ(requirement.minimumLevel, 50) << "a failed parse leaves the value alone";
}

TEST(AccessRequirement, SixBytesLittleEndian) {
  std::uint8_t bytes[6];
  AccessRequirement{0x1234, 0xA1B2C3D4u}.store(bytes);
  const std::uint8_t expected[] = {0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 6),
            std::vector<std::uint8_t>(expected, expected + 6));
  EXPECT_EQ(AccessRequirement::load(bytes), (AccessRequirement{0x1234, 0xA1B2C3D4u}));
}

} // namespace
