/*
 * Pins the exact bytes of MODUSER.DAT, first in the string that text() builds and then in the file
 * that write() leaves on disk, so a change to the line order or the CR LF ends fails here.
 */
#include "host/connections/door/ModUserFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "testkit/TempFolder.h"

namespace {

TEST(ModUserFile, NineLinesWithTheLevelAndTheMinutesAdded) {
  EXPECT_EQ(ModUserFile::text(20, -30), "\r\n20\r\n\r\n\r\n\r\n\r\n\r\n\r\n-30\r\n");
  EXPECT_EQ(ModUserFile::text(255, 15), "\r\n255\r\n\r\n\r\n\r\n\r\n\r\n\r\n15\r\n");
}

TEST(ModUserFile, ReplacesAnOldFileWhole) {
  TempFolder scratch("door-moduser");
  const std::string &folder = scratch.path();
  {
    // Longer than the new text, so a write that did not truncate would leave old bytes at the end
    // and fail the comparison.
    std::ofstream old(folder + "/MODUSER.DAT");
    old << "an old file that is longer than the new one, line after line\n\n\n\n\n\n\n\n\n";
  }
  std::string error;
  ASSERT_TRUE(ModUserFile::write(folder, 20, -30, error)) << error;
  std::ifstream in(folder + "/MODUSER.DAT", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, ModUserFile::text(20, -30));

  EXPECT_FALSE(ModUserFile::write(folder + "/missing", 20, -30, error));
  EXPECT_NE(error.find("missing/MODUSER.DAT"), std::string::npos) << error;
}

} // namespace
