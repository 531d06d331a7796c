/*
 * Checks how systemDirectory chooses its folder from three environment variables or, failing
 * those, from the program's own path. The fixture saves and clears the variables first, set() then
 * gives every table row a complete environment of its own, and TearDown puts the earlier values
 * back. No row therefore depends on the one before it.
 */
#include "common/SystemDirectory.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Sets TALVENIX, TX and RA for one test and restores them afterwards.
class SystemDirectoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char *value = std::getenv(names[i]);
      had[i] = value != nullptr;
      // The text is copied before unsetenv runs, because getenv's pointer need not stay valid once
      // the variable changes.
      if (had[i])
        old[i] = value;
      ::unsetenv(names[i]);
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      if (had[i])
        ::setenv(names[i], old[i].c_str(), 1);
      else
        ::unsetenv(names[i]);
    }
  }
  void set(const char *talvenix, const char *tx, const char *ra) {
    const char *values[3] = {talvenix, tx, ra};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr)
        ::setenv(names[i], values[i], 1);
      else
        ::unsetenv(names[i]);
    }
  }

  const char *names[3] = {"TALVENIX", "TX", "RA"};
  bool had[3] = {};
  std::string old[3];
};

TEST_F(SystemDirectoryTest, EnvironmentThenProgramPath) {
  // A null member removes the variable, while "" sets it to an empty text. The fifth row shows
  // that an empty TALVENIX does not win: the folder comes from the program path, cut after its
  // last backslash.
  struct Case {
    const char *talvenix;
    const char *tx;
    const char *ra;
    const char *programPath;
    const char *directory;
  } cases[] = {
      {nullptr, "C:\\TX", "C:\\RA", "C:\\BBS\\HORAUTIL.EXE", "C:\\Tx\\"},
      {"D:\\TALVENIX\\", "C:\\TX", "C:\\RA", "C:\\BBS\\HORAUTIL.EXE", "D:\\Talvenix\\"},
      {nullptr, nullptr, "c:\\ra", "C:\\BBS\\HORAUTIL.EXE", "C:\\Ra\\"},
      {nullptr, nullptr, nullptr, "C:\\BBS\\HORAUTIL.EXE", "C:\\Bbs\\"},
      {"", nullptr, nullptr, "c:\\bbs\\sub\\horautil.exe", "C:\\Bbs\\Sub\\"},
      {nullptr, nullptr, nullptr, "/srv/bbs/horautil", "/Srv/Bbs/"},
      {nullptr, nullptr, nullptr, "HORAUTIL", ".\\"},
  };
  for (const Case &c : cases) {
    set(c.talvenix, c.tx, c.ra);
    EXPECT_STREQ(c.directory, systemDirectory(c.programPath).text()) << c.programPath;
  }
}

} // namespace
