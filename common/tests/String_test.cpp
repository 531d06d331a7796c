#include "common/String.h"

#include <gtest/gtest.h>

TEST(String, EqualityAndCompareIgnoreCase) {
  EXPECT_TRUE(String("abc") == "ABC");
  EXPECT_TRUE(String("abc") == String("AbC"));
  EXPECT_FALSE(String("abc") == "abcd");
  EXPECT_LT(String("abc").compare("abd"), 0);
  EXPECT_GT(String("abd").compare(String("ABC")), 0);
  EXPECT_EQ(String("Name").compare("nAME"), 0);
  EXPECT_LT(String("ab").compare("abc"), 0);
}
