// Lastcall through the real loader: `tvxhost run` on a demo BBS whose caller log the test
// writes, comparing the exact bytes the module sent.
#include <gtest/gtest.h>

#include "common/CallerLogRecord.h"
#include "lastcall/tests/LastcallTable.h"
#include "testkit/DemoBoardTest.h"

namespace {

using LastcallTable::footer;
using LastcallTable::header;

// A call of 1994.
CallerLogRecord call(const char *name, int day, int month, int inHour, int inMinute, int outHour,
                     int outMinute, int16_t node, int32_t speed, uint16_t flags = 0) {
  return LastcallTable::recordOf(
      {name, day, month, 1994, inHour, inMinute, outHour, outMinute, node, speed, flags});
}

// Enter is no stop key: it stays for the footer's wait for Enter. No More prompts.
const char enter[] = "\\r";
const std::vector<std::string> noPaging = {"--page-length", "0"};

// The names in the rows of a captured table, each followed by ";".
std::string listedNames(const std::string &out) {
  if (out.size() < header.size() || out.compare(0, header.size(), header) != 0)
    return "(no header)";
  std::string names;
  for (size_t at = header.size(); at < out.size() && out.compare(at, 3, "\xba\x03 ") == 0;
       at = out.find('\n', at) + 1) {
    std::string cell = out.substr(at + 3, 31);
    names += cell.substr(0, cell.find_last_not_of(' ') + 1) + ";";
  }
  return names;
}

using LastcallEndToEndTest = DemoBoardTest;

TEST_F(LastcallEndToEndTest, TableShowsTheNewestCallersWithExactBytes) {
  bbs.writeCallerLog({call("Old Caller", 1, 3, 10, 0, 10, 45, 1, 2400),
                      call("A Caller With A Name Longer Than 31", 4, 0, 9, 0, 9, 1, 3, 115200),
                      call("Anna Andersson", 5, 3, 23, 50, 0, 20, 2, 14400)});
  std::string expected =
      header +
      "\xba\x03 Anna Andersson                 \x07\xba\x05 05 Mar \x07\xba\x01 23:50 \x07-\x01"
      " 00:20 \x07(\x02 30'\x07) \xba\x01  2 \x07\xba\x03 14400 \x07\xba\n"
      "\xba\x03 A Caller With A Name Longer Tha\x07\xba\x05 04 ??? \x07\xba\x01 09:00 \x07-\x01"
      " 09:01 \x07(\x02  1'\x07) \xba\x01  3 \x07\xba\x03 115200 \x07\xba\n"
      "\xba\x03 Old Caller                     \x07\xba\x05 01 Mar \x07\xba\x01 10:00 \x07-\x01"
      " 10:45 \x07(\x02 45'\x07) \xba\x01  1 \x07\xba\x03  2400 \x07\xba\n" +
      footer;
  int exitCode = -1;
  EXPECT_EQ(bbs.runModule("lastcall", {}, enter, noPaging, &exitCode), expected);
  EXPECT_EQ(exitCode, 0);
}

TEST_F(LastcallEndToEndTest, FiltersAndCountWords) {
  std::vector<CallerLogRecord> log;
  for (int i = 1; i <= 30; ++i) {
    std::string name = "Caller " + std::to_string(i);
    log.push_back(call(name.c_str(), i % 28 + 1, 2, 12, 0, 12, 30, 1, 9600));
  }
  log.push_back(call("Node Two", 1, 3, 12, 0, 12, 30, 2, 2400));
  log.push_back(call("Speed Zero", 2, 3, 12, 0, 12, 30, 2, 0));
  log.push_back(call("Invisible", 3, 3, 12, 0, 12, 30, 2, 2400, CallerLogLayout::flagHidden));
  log.push_back(call("Newest", 4, 3, 12, 0, 12, 30, 1, 2400, 0xF7FF));
  bbs.writeCallerLog(log);

  std::string firstTen = "Newest;Node Two;";
  for (int i = 30; i >= 23; --i)
    firstTen += "Caller " + std::to_string(i) + ";";
  std::string all25 = "Newest;Node Two;";
  for (int i = 30; i >= 8; --i)
    all25 += "Caller " + std::to_string(i) + ";";
  struct Case {
    std::vector<std::string> words;
    std::string names;
  } cases[] = {
      {{}, firstTen},
      {{"/N=2"}, "Node Two;"},
      {{"/n=2"}, firstTen},
      {{"/N="}, firstTen},
      {{"0"}, ""},
      {{"25"}, all25},
      {{"3", "/N=1"}, "Newest;Caller 30;Caller 29;"},
  };
  for (const Case &c : cases) {
    std::string out = bbs.runModule("lastcall", c.words, enter, noPaging);
    std::string context = c.words.empty() ? "(no words)" : c.words[0];
    EXPECT_EQ(listedNames(out), c.names) << context;
    ASSERT_GE(out.size(), footer.size()) << context;
    EXPECT_EQ(out.substr(out.size() - footer.size()), footer) << context;
  }
}

TEST_F(LastcallEndToEndTest, EmptyShortAndMissingLogs) {
  bbs.writeCallerLog(std::vector<CallerLogRecord>{});
  EXPECT_EQ(bbs.runModule("lastcall", {}, enter, noPaging), header + footer);
  bbs.writeCallerLog(std::vector<CallerLogRecord>{}, std::string(120, '\x01'));
  EXPECT_EQ(bbs.runModule("lastcall", {}, enter, noPaging), header + footer);
  bbs.removeCallerLog();
  int exitCode = -1;
  EXPECT_EQ(bbs.runModule("lastcall", {}, enter, noPaging, &exitCode), "");
  EXPECT_EQ(exitCode, 0);
}

TEST_F(LastcallEndToEndTest, MorePromptAndStopKeyEndTheTableWithoutFooter) {
  std::vector<CallerLogRecord> log;
  for (int i = 1; i <= 10; ++i)
    log.push_back(call("Caller", i, 1, 10, 0, 11, 0, 1, 2400));
  bbs.writeCallerLog(log);

  // A page of 6 lines: the three checks after the header and three rows, then N at the prompt.
  std::string out = bbs.runModule("lastcall", {}, "N", {"--page-length", "6"});
  EXPECT_EQ(listedNames(out), "Caller;Caller;Caller;");
  EXPECT_EQ(out.find("Press"), std::string::npos);

  // The stop key waiting before the first row: the header only.
  EXPECT_EQ(bbs.runModule("lastcall", {}, "S", noPaging), header);

  // Y goes on to the next page; all ten rows and the footer follow.
  out = bbs.runModule("lastcall", {}, "Y\\r", {"--page-length", "8"});
  EXPECT_EQ(listedNames(out), "Caller;Caller;Caller;Caller;Caller;Caller;Caller;Caller;Caller;"
                              "Caller;");
  EXPECT_EQ(out.substr(out.size() - footer.size()), footer);
}

} // namespace
