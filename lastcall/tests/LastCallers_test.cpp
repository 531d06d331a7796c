#include "lastcall/LastCallers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/testing/TestHost.h"
#include "lastcall/tests/LastcallTable.h"
#include "testkit/Environment.h"
#include "testkit/TempFolder.h"

namespace {

using LastcallTable::Call;
using LastcallTable::footer;
using LastcallTable::header;
using LastcallTable::recordOf;

class LastCallersTest : public ::testing::Test {
protected:
  TempFolder folder{"lastcall-test"};
  DriveMapping drives{folder.path()};
  std::string logPath = folder.file("BINLOG.TX");

  // Writes the calls, oldest first, and then extra bytes (a short last record).
  void writeLog(const std::vector<Call> &calls, size_t extraBytes = 0) {
    FILE *file = std::fopen(logPath.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (const Call &call : calls) {
      CallerLogRecord record = recordOf(call);
      std::fwrite(record.bytes, 1, sizeof record.bytes, file);
    }
    std::string extra(extraBytes, 'x');
    std::fwrite(extra.data(), 1, extra.size(), file);
    std::fclose(file);
  }

  std::string run(TestHost &host, std::vector<std::string> words) {
    words.insert(words.begin(), "C:\\TX\\LASTCALL");
    std::vector<char *> pointers;
    for (std::string &word : words)
      pointers.push_back(word.data());
    host.systemDirectory = "C:\\";
    host.publish();
    EXPECT_EQ(runLastcall(static_cast<int>(pointers.size()), pointers.data()), 0);
    return host.output();
  }
};

std::string row(const char *name, const char *date, const char *online, int minutes,
                const char *node, const char *speed) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer,
                "\xba\x03 %-31s\x07\xba\x05 %s \x07\xba\x01 %s \x07(\x02%3d'\x07) "
                "\xba\x01%s \x07\xba\x03 %s \x07\xba\n",
                name, date, online, minutes, node, speed);
  return buffer;
}

TEST_F(LastCallersTest, ListsTheNewestCallersFirstBetweenHeaderAndFooter) {
  writeLog({{"Old Caller", 1, 3, 1994, 10, 0, 10, 45, 1, 2400},
            {"Anna Andersson", 5, 3, 1994, 23, 50, 0, 20, 2, 14400},
            {"Bertil Berg", 6, 3, 1994, 8, 5, 9, 0, 12, 28800}});
  TestHost host;
  std::string expected =
      header + row("Bertil Berg", "06 Mar", "08:05 \x07-\x01 09:00", 55, " 12", "28800") +
      row("Anna Andersson", "05 Mar", "23:50 \x07-\x01 00:20", 30, "  2", "14400") +
      row("Old Caller", "01 Mar", "10:00 \x07-\x01 10:45", 45, "  1", " 2400") + footer;
  EXPECT_EQ(run(host, {}), expected);
}

TEST_F(LastCallersTest, FiltersAndCountWordsChooseTheRows) {
  writeLog({{"Node One", 1, 1, 1994, 10, 0, 10, 1, 1, 2400},
            {"Node Two", 2, 1, 1994, 10, 0, 10, 1, 2, 2400},
            {"No Speed", 3, 1, 1994, 10, 0, 10, 1, 2, 0},
            {"Hidden", 4, 1, 1994, 10, 0, 10, 1, 2, 2400, 0x0800},
            {"Other Flags", 5, 1, 1994, 10, 0, 10, 1, 3, 2400, 0xF7FF},
            {"Newest", 6, 1, 1994, 10, 0, 10, 1, 1, 2400}});
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> names; // listed, in order
  } cases[] = {
      {{}, {"Newest", "Other Flags", "Node Two", "Node One"}},
      {{"/N=2"}, {"Node Two"}},
      {{"/N=1", "1"}, {"Newest"}},
      {{"/n=2"}, {"Newest", "Other Flags", "Node Two", "Node One"}},
      {{"/N="}, {"Newest", "Other Flags", "Node Two", "Node One"}},
      {{"/Nx3"}, {"Other Flags"}},
      {{"2"}, {"Newest", "Other Flags"}},
      {{"2", "3x"}, {"Newest", "Other Flags", "Node Two"}},
      {{"0"}, {}},
      {{"25"}, {"Newest", "Other Flags", "Node Two", "Node One"}},
      {{"/N=9"}, {}},
  };
  for (const Case &c : cases) {
    TestHost host;
    std::string out = run(host, c.words);
    std::string context = c.words.empty() ? "(none)" : c.words[0];
    ASSERT_EQ(out.substr(0, header.size()), header) << context;
    ASSERT_GE(out.size(), header.size() + footer.size()) << context;
    EXPECT_EQ(out.substr(out.size() - footer.size()), footer) << context;
    std::string body = out.substr(header.size(), out.size() - header.size() - footer.size());
    std::string names;
    // Each row is one line; its first cell is the name.
    for (size_t at = 0; at < body.size(); at = body.find('\n', at) + 1) {
      std::string cell = body.substr(at + 3, 31);
      names += cell.substr(0, cell.find_last_not_of(' ') + 1) + ";";
    }
    std::string expected;
    for (const std::string &name : c.names)
      expected += name + ";";
    EXPECT_EQ(names, expected) << context;
  }
}

TEST_F(LastCallersTest, EmptyShortAndSingleRecordLogs) {
  TestHost host;
  // Each list ends with the pause for Enter; the caller presses it and stays on line.
  writeLog({});
  host.setKeys("\r");
  EXPECT_EQ(run(host, {}), header + footer);
  host.clearOutput();
  writeLog({}, 150);
  host.setKeys("\r");
  EXPECT_EQ(run(host, {}), header + footer);
  host.clearOutput();
  // A short last record is not read: the index names the last whole record.
  writeLog({{"Only One", 9, 12, 1999, 0, 0, 0, 0, -1, 1200}}, 199);
  host.setKeys("\r");
  EXPECT_EQ(run(host, {}),
            header + row("Only One", "09 Dec", "00:00 \x07-\x01 00:00", 0, " -1", " 1200") +
                footer);
  EXPECT_FALSE(host.hungUp());
}

TEST_F(LastCallersTest, MissingLogShowsNothing) {
  TestHost host;
  EXPECT_EQ(run(host, {}), "");
  EXPECT_TRUE(host.logLines.empty());
}

TEST_F(LastCallersTest, MonthNamesLongNamesAndWideSpeeds) {
  writeLog({{"A name much longer than thirty-one characters", 0, 0, 1994, 1, 2, 3, 4, 1, 115200},
            {"Month Thirteen", 7, 13, 1994, 1, 2, 3, 4, 1, 2400}});
  TestHost host;
  std::string out = run(host, {});
  EXPECT_NE(out.find(row("Month Thirteen", "07 ???", "01:02 \x07-\x01 03:04", 122, "  1", " 2400")),
            std::string::npos);
  EXPECT_NE(out.find(row("A name much longer than thirty-", "00 ???", "01:02 \x07-\x01 03:04", 122,
                         "  1", "115200")),
            std::string::npos);
}

TEST_F(LastCallersTest, StopKeyAndMorePromptEndTheTableWithoutFooter) {
  std::vector<Call> calls;
  for (int i = 1; i <= 8; ++i)
    calls.push_back({"Caller", i, 1, 1994, 10, 0, 11, 0, 1, 2400});
  writeLog(calls);
  {
    TestHost host;
    host.setKeys("S");
    std::string out = run(host, {});
    EXPECT_EQ(out, header); // the stop key was waiting before the first row
    EXPECT_TRUE(host.stopKeys());
  }
  {
    // A page of 5 lines: the header's three checks and two rows, then the caller says N.
    TestHost host;
    host.pageLength = 5;
    host.setKeys("N");
    std::string out = run(host, {});
    EXPECT_EQ(out.find("Press"), std::string::npos);
    size_t rows = 0;
    for (size_t at = out.find("\xba\x03 Caller"); at != std::string::npos;
         at = out.find("\xba\x03 Caller", at + 1))
      ++rows;
    EXPECT_EQ(rows, 2u);
  }
  {
    // The footer's own More checks: the page fills after the last of 8 rows.
    TestHost host;
    host.pageLength = 12;
    host.setKeys("N");
    std::string out = run(host, {});
    EXPECT_EQ(out.find("Press"), std::string::npos);
    EXPECT_NE(out.find("08 Jan"), std::string::npos);
    EXPECT_NE(out.find("01 Jan"), std::string::npos);
  }
}

TEST(LastcallSettingsTest, CountSaturatesAndNodeWrapsInSixteenBits) {
  std::vector<std::string> words = {"path", "99999", "/N=65537"};
  std::vector<char *> pointers;
  for (std::string &word : words)
    pointers.push_back(word.data());
  LastcallSettings settings = LastcallSettings::parse(3, pointers.data());
  EXPECT_EQ(settings.count, 32767);
  EXPECT_EQ(settings.node, 1);
}

TEST(CallerLogRecordTest, FieldsSitAtTheirOffsetsLittleEndian) {
  CallerLogRecord record = recordOf({"Ann", 31, 12, 2030, 23, 59, 0, 1, 0x1234, -2, 0x0800});
  const uint8_t expected[][2] = {{0, 31},     {1, 12},     {2, 130},    {3, 23},
                                 {4, 59},     {6, 0},      {7, 1},      {9, 'A'},
                                 {11, 'n'},   {12, 0},     {97, 0xFE},  {100, 0xFF},
                                 {101, 0x34}, {102, 0x12}, {115, 0x00}, {116, 0x08}};
  for (const auto &byte : expected)
    EXPECT_EQ(record.bytes[byte[0]], byte[1]) << "offset " << int(byte[0]);
  EXPECT_EQ(record.fullYear(), 2030);
  EXPECT_EQ(record.minutesOnline(), 2);
  EXPECT_TRUE(record.isHidden());

  // A name that fills the whole range without a NUL is cut at the range.
  std::memset(record.bytes + CallerLogLayout::name.offset, 'z', CallerLogLayout::name.width);
  EXPECT_EQ(record.name(), std::string(88, 'z'));
  record.setName(std::string(100, 'y').c_str());
  EXPECT_EQ(record.name(), std::string(87, 'y'));
  EXPECT_EQ(record.speed(), -2); // the name never runs into the speed
}

} // namespace

namespace {

// A log of many blocks, read backwards: the kept records are the newest matching ones in order,
// whether they sit at a block's first or last record, in one block or across several, and a
// short last record is not read.
TEST_F(LastCallersTest, ALongLogIsReadBackwardsAcrossBlocksNewestFirst) {
  constexpr int records = 2000;
  // Node 2 only at these record numbers (0 is the oldest): the first and last of the file and
  // records around the edges of 64,000-byte blocks counted from the end.
  const std::vector<int> nodeTwo = {0, 1, 999, 1039, 1040, 1359, 1360, 1361, 1679, 1680, 1999};
  std::vector<Call> calls;
  for (int i = 0; i < records; ++i) {
    bool two = std::find(nodeTwo.begin(), nodeTwo.end(), i) != nodeTwo.end();
    calls.push_back({"Caller", 1 + i % 28, 1 + i % 12, 1994, i % 24, 0, i % 24, 30,
                     static_cast<int16_t>(two ? 2 : 1), 1200 + i});
  }
  writeLog(calls, 37);
  struct Case {
    int16_t count;
    int16_t node;
    std::vector<int> expected; // record numbers, newest first
  } cases[] = {
      {10, 2, {1999, 1680, 1679, 1361, 1360, 1359, 1040, 1039, 999, 1}},
      {20, 2, {1999, 1680, 1679, 1361, 1360, 1359, 1040, 1039, 999, 1, 0}},
      {3, 2, {1999, 1680, 1679}},
      {10, 9, {}},
      {3, 0, {1999, 1998, 1997}},
  };
  for (const Case &c : cases) {
    LastcallSettings settings;
    settings.count = c.count;
    settings.node = c.node;
    std::vector<CallerLogRecord> callers;
    ASSERT_TRUE(readLastCallers(logPath, settings, callers));
    std::vector<int> found;
    for (const CallerLogRecord &record : callers)
      found.push_back(record.speed() - 1200);
    EXPECT_EQ(found, c.expected) << "count " << c.count << " node " << c.node;
  }
}

} // namespace
