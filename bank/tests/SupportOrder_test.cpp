/*
 * Checks the reading of order lines, a name and an amount separated by a colon, and their matching
 * to a user by name key. parse rejects blank lines only.
 */
#include "bank/SupportOrder.h"

#include <gtest/gtest.h>

#include "common/NameCrc.h"

namespace {

// The name is trimmed and capitalised, and the amount ends at the first character that does not
// belong to the number, so 5:6 gives 5. 4294967311 is 2^32 + 15 and therefore becomes 15.
TEST(SupportOrder, LinesOfTheFile) {
  struct Case {
    const char *line;
    bool isOrder;
    const char *name;
    std::int32_t amount;
  } cases[] = {
      {"sample user:+15", true, "Sample User", 15},
      {"  SAMPLE USER:-30  ", true, "Sample User", -30},
      {"anna koivu:   12 minutes", true, "Anna Koivu", 12},
      {"anna koivu : 7", true, "Anna Koivu", 7},
      {"anna koivu:", true, "Anna Koivu", 0},
      {"anna koivu:lots", true, "Anna Koivu", 0},
      {"anna koivu:5:6", true, "Anna Koivu", 5},
      {"no colon here 15", true, "", 0},
      {":20", true, "", 20},
      {"x:4294967311", true, "X", 15}, // kept to 32 bits
      {"", false, "", 0},
      {"   \t ", false, "", 0},
  };
  for (const Case &c : cases) {
    SupportOrder order;
    EXPECT_EQ(order.parse(c.line), c.isOrder) << c.line;
    if (!c.isOrder)
      continue;
    EXPECT_EQ(order.name, c.name) << c.line;
    EXPECT_EQ(order.amount, c.amount) << c.line;
  }
}

// The key ignores case, so the capitalised name still matches SAMPLE USER. An order without a name
// must match nobody, even when the keys are equal.
TEST(SupportOrder, MatchesByNameKeyAndNeverWithoutAName) {
  SupportOrder order;
  ASSERT_TRUE(order.parse("sample user:+15"));
  EXPECT_TRUE(order.isFor(nameCrc("SAMPLE USER")));
  EXPECT_FALSE(order.isFor(nameCrc("Sample Users")));
  SupportOrder nameless;
  ASSERT_TRUE(nameless.parse("just text"));
  EXPECT_FALSE(nameless.isFor(nameCrc(""))); // an empty index slot holds 0, the empty name's key
  EXPECT_FALSE(nameless.isFor(0));
}

} // namespace
