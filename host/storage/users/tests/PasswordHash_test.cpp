/*
 * Checks that two hashes of one password differ yet both verify, and that near misses and unusable
 * hash texts are turned down.
 */
#include "host/storage/users/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHashTest, HashesAreSaltedYescryptTexts) {
  std::string first = PasswordHash::make("demo");
  std::string second = PasswordHash::make("demo");
  ASSERT_EQ(first.rfind("$y$", 0), 0u) << first;
  EXPECT_NE(first, second); // a fresh salt every time
  EXPECT_EQ(first.find("demo"), std::string::npos);
  EXPECT_LE(first.size(), PasswordHash::maximumLength);
  EXPECT_TRUE(PasswordHash::verify("demo", first));
  EXPECT_TRUE(PasswordHash::verify("demo", second));
}

TEST(PasswordHashTest, OnlyTheRightPasswordMatches) {
  std::string hash = PasswordHash::make("Open Sesame");
  // Besides wrong letter case and a trailing space, the rows cover an empty password against an
  // empty hash and a stored text equal to the password. Neither may match: verify() needs a real
  // hash, not equal texts.
  struct Case {
    const char *password;
    std::string hash;
    bool matches;
  } cases[] = {
      {"Open Sesame", hash, true},
      {"open sesame", hash, false},
      {"Open Sesame ", hash, false},
      {"", hash, false},
      {"", "", false},
      {"Open Sesame", "Open Sesame", false},
      {"x", "$y$broken", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PasswordHash::verify(c.password, c.hash), c.matches) << c.password << " " << c.hash;
}

} // namespace
