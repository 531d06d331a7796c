#include <gtest/gtest.h>

#include "host/core/FuzzyMatch.h"

namespace {

TEST(FuzzyMatch, SubstringsAlwaysMatchAndNearNamesReachTheirPercentage) {
  struct Case {
    const char *text;
    const char *pattern;
    int percentage;
    int expected;
  } cases[] = {
      {"John Smith", "smi", 75, 100}, // case-blind substring
      {"John Smith", "", 75, 100},    // the empty search finds everyone
      {"John Smith", "JOHN SMITH", 100, 100},
      {"John Smith", "smyth", 75, 80},    // one change in a word of five
      {"John Smith", "Jon Smth", 75, 80}, // two changes in ten letters
      {"John Smith", "smyth", 81, 0},
      {"John Smith", "Brown", 75, 0},
      {"Ann", "Anne Marie", 75, 0}, // a longer search text is no substring
      {"", "x", 75, 0},
      {"Ann", "Bob", 0, 1}, // percentage 0 lets everything through
  };
  for (const Case &c : cases)
    EXPECT_EQ(FuzzyMatch::match(c.text, c.pattern, c.percentage), c.expected)
        << c.text << " / " << c.pattern << " @" << c.percentage;
}

TEST(FuzzyMatch, SimilarityIsOneMinusTheEditDistanceShare) {
  EXPECT_EQ(FuzzyMatch::similarity("kitten", "sitting"), 57); // distance 3 of 7
  EXPECT_EQ(FuzzyMatch::similarity("", ""), 100);
  EXPECT_EQ(FuzzyMatch::similarity("abc", ""), 0);
  EXPECT_EQ(FuzzyMatch::similarity("ABC", "abc"), 100);
}

} // namespace
