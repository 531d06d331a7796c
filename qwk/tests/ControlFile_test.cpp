/*
 * Checks the two text files that describe a packet to the reader program: the control file with
 * the BBS, the caller and the list of areas, and the door's fixed identification. Lines are built
 * in memory with plain line feeds and gain carriage returns when written to disk.
 */
#include "qwk/ControlFile.h"

#include "qwk/tests/FakeMessageBase.h"
#include "qwk/tests/TestFolder.h"

#include <gtest/gtest.h>

namespace {

ControlFile sample() {
  ControlFile control;
  control.bbsName = "Talvenix Demo";
  control.location = "Oulu, Finland";
  control.phone = "+358-8-555-0100";
  control.sysopName = "Sysop";
  control.packetId = "TALVDEMO";
  control.callerName = "John O'Neil";
  // Day, month, years since 1900: printed month first, as 02-09-2025.
  control.date = Date(9, 2, 125);
  // The 59 seconds are dropped: the line reads 07:04:00.
  control.time = Time(7, 4, 59);
  // Above 32767, so a count held as a signed 16-bit number would print as negative.
  control.messageCount = 40000;
  return control;
}

TEST(ControlFile, LinesDescribeTheBbsTheCallerAndTheAreas) {
  ControlFile control = sample();
  control.areas = {{1, "General"}, {12, "Sysop Corner"}};
  // The number before the area list is the count less one: two areas give 1, and no area gives -1.
  EXPECT_STREQ(control.text().text(), "Talvenix Demo\nOulu, Finland\n+358-8-555-0100\nSysop\n"
                                      "00000,TALVDEMO\n02-09-2025,07:04:00\nJOHN O'NEIL\n\n0\n"
                                      "40000\n1\n1\nGeneral\n12\nSysop Corner\n\n\n\n");
}

TEST(ControlFile, NoAreaGivesMinusOne) {
  ControlFile control = sample();
  std::string text = control.text().text();
  const std::string end = "\n0\n40000\n-1\n\n\n\n";
  ASSERT_GT(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(ControlFile, ListsReadableAreasByTheirPreferredShortName) {
  TestHost host;
  FakeMessageBase base(host);
  base.areaCount = 6;
  // Without a short name the area's name is used, cut to 13 characters.
  base.addArea(1, "An area name of twenty").readable = true;
  base.addArea(2, "Hidden").readable = false;
  base.addArea(3, "Both").shortName = "First";
  // With both short names set, this one wins.
  base.areas[3].otherShortName = "Second";
  base.addArea(4, "Only").shortName = "Short";
  // Area 7 lies above the count of 6, so the list leaves it out although it exists.
  base.addArea(7, "Beyond the count");
  ControlFile control;
  control.listReadableAreas();
  ASSERT_EQ(control.areas.size(), 3u);
  EXPECT_EQ(control.areas[0].number, 1);
  EXPECT_STREQ(control.areas[0].shortName.text(), "An area name ");
  EXPECT_EQ(control.areas[1].number, 3);
  EXPECT_STREQ(control.areas[1].shortName.text(), "Second");
  EXPECT_STREQ(control.areas[2].shortName.text(), "Short");
}

TEST(ControlFile, FilesHaveCarriageReturnLineFeedEnds) {
  TestFolder folder;
  ControlFile control = sample();
  ASSERT_TRUE(control.write("C:\\BBS\\"));
  ASSERT_TRUE(ControlFile::writeDoorId("C:\\BBS\\"));
  std::string text = folder.read("BBS/CONTROL.DAT");
  EXPECT_EQ(text.substr(0, 30), "Talvenix Demo\r\nOulu, Finland\r\n");
  EXPECT_EQ(folder.read("BBS/DOOR.ID"),
            "DOOR = Talvenix\r\nVERSION = 2.00\r\nSYSTEM = Talvenix\r\nCONTROLNAME = TALVENIX\r\n"
            "CONTROLTYPE = ADD\r\nCONTROLTYPE = DROP\r\nMIXEDCASE = YES\r\nFIDOTAG = YES\r\n");
  EXPECT_FALSE(control.write("C:\\MISSING\\"));
}

} // namespace
