/*
 * Fixes the exact text of a ledger line first, then appends the same entry twice to a file and
 * reads it back. The expected string serves both halves, so a change of format shows in each.
 */
#include "host/connections/door/DoorLedger.h"

#include <gtest/gtest.h>

#include "testkit/TempFolder.h"

#include <fstream>
#include <string>

namespace {

TEST(DoorLedger, OneTabSeparatedLinePerCallAppended) {
  DoorLedgerEntry entry;
  entry.time = {2155, 12, 31, 23, 59, 58};
  entry.node = 2;
  entry.dropFormat = "DOOR32.SYS";
  entry.name = "Ann Lee";
  entry.boardUserNumber = 17;
  entry.levelBefore = 50;
  entry.levelAfter = 60;
  entry.minutesGiven = 45;
  entry.minutesAdded = 15;
  entry.end = "hang-up";
  const std::string expected = "2155-12-31 23:59:58\tnode 2\tDOOR32.SYS\tAnn Lee\tboard user "
                               "17\tlevel 50 -> 60\tminutes 45\tadded +15\tended hang-up\n";
  EXPECT_EQ(DoorLedger::line(entry), expected);
  entry.minutesAdded = -30;
  // The plus sign is written for additions only; a deduction has just its own minus.
  EXPECT_NE(DoorLedger::line(entry).find("\tadded -30\t"), std::string::npos);

  TempFolder folder("tvx-ledger");
  std::string path = folder.file("ledger.txt");
  std::string error;
  // Back to the value the expected line was built with, as the file is compared with it below.
  entry.minutesAdded = 15;
  ASSERT_TRUE(DoorLedger::append(path, entry, error)) << error;
  ASSERT_TRUE(DoorLedger::append(path, entry, error)) << error;
  std::ifstream in(path);
  std::string first, second, third;
  std::getline(in, first);
  std::getline(in, second);
  // getline drops the line end, so it is put back before comparing.
  EXPECT_EQ(first + "\n", expected);
  EXPECT_EQ(second + "\n", expected);
  // No third line: each append wrote one line and kept what was there.
  EXPECT_FALSE(std::getline(in, third));

  // A missing parent folder is not created; the call fails and leaves a sentence in error.
  EXPECT_FALSE(DoorLedger::append("/nonexistent-folder/ledger.txt", entry, error));
  EXPECT_FALSE(error.empty());
}

} // namespace
