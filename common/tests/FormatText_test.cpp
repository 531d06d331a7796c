#include "common/FormatText.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Brings the fill point of the area back to its start; returns the start of
// the area, where the 1-byte result of the last call lies.
const char *rewindArea() {
  const char *previous = FormatText("%s", "");
  for (int i = 0; i < 1024; ++i) {
    const char *result = FormatText("%s", "");
    if (result < previous) {
      return result;
    }
    previous = result;
  }
  ADD_FAILURE() << "the fill point never returned to the start";
  return previous;
}

} // namespace

TEST(FormatText, FormatsLikePrintf) {
  EXPECT_STREQ(FormatText("%d-%02d %s %ld", 7, 3, "x", 123456L), "7-03 x 123456");
  EXPECT_STREQ(FormatText("%-5s|", "ab"), "ab   |");
}

TEST(FormatText, EarlierResultsStayValidForTheNextCalls) {
  const char *first = FormatText("first %d", 1);
  const char *second = FormatText("second %d", 2);
  const char *third = FormatText("%s and %s", first, second);
  EXPECT_STREQ(first, "first 1");
  EXPECT_STREQ(second, "second 2");
  EXPECT_STREQ(third, "first 1 and second 2");
}

TEST(FormatText, ResultsFollowEachOtherAndRewindAt512) {
  const char *start = rewindArea();
  const char *abc = FormatText("abc");
  EXPECT_EQ(abc, start + 1);
  std::string filler(506, 'f');
  const char *big = FormatText("%s", filler.c_str());
  EXPECT_EQ(big, start + 5); // fill point is now 512
  const char *next = FormatText("x");
  EXPECT_EQ(next, start);
  EXPECT_EQ(FormatText("y"), start + 2);
}

TEST(FormatText, LargeResultFitsAtTheStart) {
  const char *start = rewindArea();
  std::string text(1000, 't');
  const char *result = FormatText("%s", text.c_str());
  EXPECT_EQ(result, start + 1);
  EXPECT_EQ(std::strlen(result), 1000u);
}

TEST(FormatTextDeathTest, ResultThatDoesNotFitEndsTheProgram) {
  std::string text(1100, 't');
  EXPECT_EXIT(FormatText("%s", text.c_str()), ::testing::ExitedWithCode(1), "does not fit");
}

TEST(FormatTextDeathTest, ResultLargerThanTheRestEndsTheProgram) {
  // 600 characters fit at the start but not behind a fill point of 500.
  std::string filler(498, 'f');
  std::string text(600, 't');
  EXPECT_EXIT(
      {
        rewindArea();
        FormatText("%s", filler.c_str());
        FormatText("%s", text.c_str());
      },
      ::testing::ExitedWithCode(1), "does not fit");
}
