#include "common/NameCrc.h"

#include <gtest/gtest.h>

namespace {

TEST(NameCrc, ComplementOfTheCrc32OfTheUpperCaseName) {
  struct Case {
    const char *name;
    std::uint32_t crc;
  } cases[] = {
      {"", 0},
      {"123456789", 0x340BC6D9}, // the standard check value 0xCBF43926, complemented
      {"SYSOP", 0x821B6F06},
      {"sysop", 0x821B6F06},
      {"SySoP", 0x821B6F06},
      {"Anna Koivu", 0xC6654073},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.crc, nameCrc(c.name)) << c.name;
  EXPECT_EQ(0u, nameCrc(nullptr));
  // Only ASCII letters change case: a CP437 letter stays as it is.
  EXPECT_NE(nameCrc("\x84"), nameCrc("\x8E"));
}

} // namespace
