/*
 * Appends caller log records to a file in a temporary folder and checks the bytes left there:
 * whole records end to end, a cut one removed by the next append, and false when the file cannot
 * be made.
 */
#include "host/storage/users/CallerLogWriter.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testkit/TempFolder.h"

namespace {

CallerLogRecord call(const char *name, int node) {
  CallerLogRecord record;
  record.setDate(5, 3, 2026);
  record.setLogin(20, 30);
  record.setLogout(21, 5);
  record.setName(name);
  record.setSpeed(14400);
  record.setNode(static_cast<std::int16_t>(node));
  return record;
}

TEST(CallerLogWriterTest, RecordsAreAppendedWhole) {
  TempFolder folder;
  std::string log = folder.file("BINLOG.TX");
  ASSERT_TRUE(CallerLogWriter::append(log, call("Anna Koivu", 1)));
  ASSERT_TRUE(CallerLogWriter::append(log, call("Mikko Laine", 2)));
  std::vector<unsigned char> bytes = folder.bytes("BINLOG.TX");
  ASSERT_EQ(bytes.size(), 2u * CallerLogLayout::size);
  CallerLogRecord second(bytes.data() + CallerLogLayout::size);
  EXPECT_EQ(second.name(), "Mikko Laine");
  EXPECT_EQ(second.node(), 2);
  // From 20:30 to 21:05 is 35 minutes, across the change of the hour.
  EXPECT_EQ(second.minutesOnline(), 35);
}

TEST(CallerLogWriterTest, TheRestOfACutRecordGoesSoRecordsStayAligned) {
  TempFolder folder;
  std::string log = folder.file("BINLOG.TX");
  ASSERT_TRUE(CallerLogWriter::append(log, call("Anna Koivu", 1)));
  {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << std::string(57, '\x7f'); // a write that failed half-way
  }
  ASSERT_TRUE(CallerLogWriter::append(log, call("Juha Niemi", 3)));
  std::vector<unsigned char> bytes = folder.bytes("BINLOG.TX");
  // Two records, without 57 bytes between them: the piece was removed before the new record went
  // in, which therefore starts on a record boundary.
  ASSERT_EQ(bytes.size(), 2u * CallerLogLayout::size);
  EXPECT_EQ(CallerLogRecord(bytes.data() + CallerLogLayout::size).name(), "Juha Niemi");
}

TEST(CallerLogWriterTest, AnUnwritableLogIsReported) {
  TempFolder folder;
  // The folder "missing" is not created, so the log cannot be opened in it.
  EXPECT_FALSE(CallerLogWriter::append(folder.file("missing/BINLOG.TX"), call("Anna Koivu", 1)));
}

} // namespace
