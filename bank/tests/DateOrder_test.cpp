/*
 * Checks the choice of a date layout by a numeric order and the test for plausible dates. Orders
 * 0, 1 and 2 have their own templates, and the other values tried fall back to that of order 0.
 */
#include "bank/DateOrder.h"

#include <gtest/gtest.h>

namespace {

TEST(DateOrder, TemplatesOfTheThreeOrdersAndTheFallback) {
  struct Case {
    std::uint8_t order;
    const char *pattern;
    const char *text; // of 5 March 2026
  } cases[] = {
      {0, "MM/DD/YY", "03/05/26"}, {1, "YY/MM/DD", "26/03/05"},   {2, "DD/MM/YY", "05/03/26"},
      {3, "MM/DD/YY", "03/05/26"}, {255, "MM/DD/YY", "03/05/26"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(dateOrderTemplate(c.order), c.pattern) << int(c.order);
    // Year 126 is 2026, of which the last two digits are shown. The cast prints the order as a
    // number, not as a character.
    EXPECT_EQ(dateInOrder(Date(5, 3, 126), c.order), c.text) << int(c.order);
  }
}

// Accepted dates here run from 1901 to 2155; day or month 0, day 32 and month 13 are refused.
TEST(DateOrder, PlausibleDates) {
  EXPECT_TRUE(isPlausibleDate(Date(5, 3, 94)));
  EXPECT_TRUE(isPlausibleDate(Date(20, 12, 126))); // after 1999
  EXPECT_TRUE(isPlausibleDate(Date(31, 12, 255))); // 2155, the last year a date can hold
  EXPECT_TRUE(isPlausibleDate(Date(1, 1, 1)));
  EXPECT_FALSE(isPlausibleDate(Date()));        // no date
  EXPECT_FALSE(isPlausibleDate(Date(5, 3, 0))); // 1900
  EXPECT_FALSE(isPlausibleDate(Date(0, 3, 94)));
  EXPECT_FALSE(isPlausibleDate(Date(32, 3, 94)));
  EXPECT_FALSE(isPlausibleDate(Date(5, 0, 94)));
  EXPECT_FALSE(isPlausibleDate(Date(5, 13, 94)));
}

} // namespace
