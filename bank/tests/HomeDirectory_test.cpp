/*
 * Checks how the bank's home directory is found: from the environment variable when it is set,
 * otherwise from the program's path. The fixture removes the variable before each test and
 * restores it afterwards.
 */
#include "bank/HomeDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class HomeDirectoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char *old = std::getenv("HORAVEX");
    hadValue_ = old != nullptr;
    if (hadValue_)
      oldValue_ = old;
    unsetenv("HORAVEX");
  }
  void TearDown() override {
    if (hadValue_)
      setenv("HORAVEX", oldValue_.c_str(), 1);
    else
      unsetenv("HORAVEX");
  }

private:
  bool hadValue_ = false;
  // A copy, because the pointer from getenv may not survive the unsetenv that follows.
  std::string oldValue_;
};

TEST_F(HomeDirectoryTest, DirectoryOfTheProgramPath) {
  struct Case {
    const char *programPath;
    const char *expected;
  } cases[] = {
      {"C:\\TX\\HORAVEX\\HORAVEX.TXM", "C:\\Tx\\Horavex\\"},
      {"c:/bbs/modules/horavex.so", "C:/Bbs/Modules/\\"},
      {"HORAVEX.SO", "\\"},
  };
  for (const Case &c : cases)
    EXPECT_STREQ(homeDirectory(c.programPath).text(), c.expected) << c.programPath;
}

TEST_F(HomeDirectoryTest, EnvironmentVariableWins) {
  setenv("HORAVEX", "d:\\bank", 1);
  EXPECT_STREQ(homeDirectory("C:\\TX\\HORAVEX.TXM").text(), "D:\\Bank\\");
  setenv("HORAVEX", "D:\\BANK\\", 1);
  EXPECT_STREQ(homeDirectory("C:\\TX\\HORAVEX.TXM").text(), "D:\\Bank\\");
}

} // namespace
