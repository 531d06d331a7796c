/*
 * Runs the caller-log reader on files written into a temporary drive and checks the returned
 * number, the exact text the caller sees and the lines sent to the host's log. The fixture makes
 * the tx folder before each test, and a test that needs a log writes it there before reading. The
 * last test goes through the module's entry point instead.
 */
#include "usegraph/CallerLogReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "frame/testing/TestHost.h"
#include "testkit/TempDrive.h"
#include "usegraph/Usegraph.h"
#include "usegraph/tests/CallerLogBuilder.h"

namespace {

const std::string reading = "\n\x07\x0c\nReading data...";
// The literal is split after \x01 because E is a hex digit and would join the escape.
const std::string readError =
    "\x01"
    "Error reading log file! Please inform sysop!\n\n\x07Press \x03[Enter]\x07 to continue.\t";

class CallerLogReaderTest : public ::testing::Test {
protected:
  TempDrive folder{"usegraph-test"};
  Date today{15, 3, 94};

  void SetUp() override { folder.makeFolder("tx"); }

  std::string logPath() const { return folder.file("tx/BINLOG.TX"); }
};

TEST_F(CallerLogReaderTest, MissingLogIsLoggedAndShown) {
  TestHost host;
  UsageStatistics statistics(GraphKind::Speed, 0, today);
  EXPECT_EQ(readCallerLog("C:\\TX\\", statistics), -1);
  EXPECT_EQ(host.output(), reading + readError);
  ASSERT_EQ(host.logLines.size(), 1u);
  EXPECT_EQ(host.logLines[0].first, 0);
  EXPECT_EQ(host.logLines[0].second, "Unable to open BINLOG.TX");
}

TEST_F(CallerLogReaderTest, CorruptRecordStopsTheReading) {
  // Hour 24 is above 23. The bad record sits between two good ones: the good call before it must
  // not turn the failure into a partial result.
  CallerLogRecord bad = makeCall({today, 24, 0, 1, 0, 2400});
  ASSERT_TRUE(writeCallerLog(logPath(), {makeCall({daysBefore(today, 2), 10, 0, 11, 0, 2400}), bad,
                                         makeCall({daysBefore(today, 9), 10, 0, 11, 0, 2400})}));
  TestHost host;
  UsageStatistics statistics(GraphKind::Speed, 0, today);
  EXPECT_EQ(readCallerLog("C:\\tx\\", statistics), -1);
  EXPECT_EQ(host.output(), reading + readError);
  ASSERT_EQ(host.logLines.size(), 1u);
  EXPECT_EQ(host.logLines[0], std::make_pair(int16_t{0}, std::string("BINLOG.TX corrupted!")));
}

TEST_F(CallerLogReaderTest, ShortLastRecordEndsTheReading) {
  ASSERT_TRUE(writeCallerLog(logPath(), {makeCall({daysBefore(today, 2), 10, 0, 11, 0, 2400}),
                                         makeCall({daysBefore(today, 5), 10, 0, 11, 0, 9600})}));
  std::filesystem::resize_file(logPath(), 399); // the second record is one byte short
  TestHost host;
  UsageStatistics statistics(GraphKind::Speed, 0, today);
  // The 2 is the distance in days of the one whole record, not a number of records; the cut call,
  // 5 days back, adds nothing.
  EXPECT_EQ(readCallerLog("C:\\TX\\", statistics), 2);
  EXPECT_EQ(statistics.countedCalls(), 1);
  EXPECT_EQ(host.output(), reading + "\n");
  EXPECT_TRUE(host.logLines.empty());
}

TEST_F(CallerLogReaderTest, CallsOfTodayOnlyDrawNothing) {
  // The call of 3 days ago has speed 0 and is not counted, so the largest distance stays 0 and no
  // title or chart follows.
  ASSERT_TRUE(writeCallerLog(logPath(), {makeCall({today, 10, 0, 11, 0, 2400}),
                                         makeCall({daysBefore(today, 3), 10, 0, 11, 0, 0})}));
  TestHost host;
  host.setToday(15, 3, 1994);
  host.systemDirectory = "C:\\TX\\";
  host.publish();
  std::string path = "C:\\TX\\USEGRAPH", word = "Speed";
  char *words[] = {path.data(), word.data()};
  EXPECT_EQ(runUsegraph(2, words), 0);
  EXPECT_EQ(host.output(), reading + "\n");
}

} // namespace
