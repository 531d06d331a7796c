/*
 * Checks how an archiver command becomes a batch file: the placeholders of a command line are
 * filled in, lines that change to the work directory go before it, and the result is written, run
 * through host function 7 and deleted again.
 */
#include "qwk/BatchFile.h"

#include "qwk/tests/FakeMessageBase.h"
#include "qwk/tests/TestFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchFile, CommandsReplaceTheArchiveThenTheFiles) {
  EXPECT_STREQ(BatchFile::command("pkzip -m %a %f", "MYBBS.QWK", "*.*").text(),
               "pkzip -m MYBBS.QWK *.*");
  EXPECT_STREQ(BatchFile::command("arj e -y %a", "C:\\BBS\\QWK_WORK\\MYBBS.REP", "").text(),
               "arj e -y C:\\BBS\\QWK_WORK\\MYBBS.REP");
  EXPECT_STREQ(BatchFile::command("x %a %a %f", "A", "F").text(), "x A A F");
}

TEST(BatchFile, TextChangesToTheDriveAndDirectoryOfTheWorkDirectory) {
  // The drive needs a line of its own, since cd alone does not change the current drive. The
  // directory loses its closing backslash.
  EXPECT_STREQ(BatchFile::text("C:\\BBS\\QWK_WORK\\", "pkzip -m MYBBS.QWK *.*").text(),
               "@echo off\nC:\ncd \\BBS\\QWK_WORK\npkzip -m MYBBS.QWK *.*\n");
  EXPECT_STREQ(BatchFile::text("D:\\QWK_WORK\\", "arj e -y x").text(),
               "@echo off\nD:\ncd \\QWK_WORK\narj e -y x\n");
}

TEST(BatchFile, RunWritesTheFileAsksTheHostAndDeletesIt) {
  TestFolder folder;
  TestHost host;
  FakeMessageBase base(host);
  std::string seen;
  // The file exists just during the host call, so its text is captured here, inside the call;
  // after run it is gone.
  base.onFunction = [&](int16_t, const std::string &) {
    seen = folder.read("BBS/_PACKUP.BAT");
    return 0;
  };
  BatchFile::run("C:\\BBS\\", BatchFile::packName, "C:\\BBS\\QWK_WORK\\", "pkzip -m ID.QWK *.*");
  ASSERT_EQ(base.functionCalls.size(), 1u);
  EXPECT_EQ(base.functionCalls[0].first, 7);
  EXPECT_EQ(base.functionCalls[0].second, "*W*Q*N*ZC:\\BBS\\_PACKUP.BAT");
  EXPECT_EQ(seen, "@echo off\r\nC:\r\ncd \\BBS\\QWK_WORK\r\npkzip -m ID.QWK *.*\r\n");
  EXPECT_FALSE(folder.exists("BBS/_PACKUP.BAT"));
}

} // namespace
