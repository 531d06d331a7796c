// Usegraph through the real loader: `tvxhost run` on a demo BBS whose caller log the test
// writes, with a fixed today, comparing the exact bytes the module sent.
#include <gtest/gtest.h>

#include "testkit/DemoBoardTest.h"
#include "usegraph/tests/CallerLogBuilder.h"

namespace {

const Date today(15, 3, 94); // Tuesday, week 11
const std::vector<std::string> onToday = {"--today", "1994-03-15", "--page-length", "0"};
const std::vector<std::string> ripOnToday = {"--today", "1994-03-15", "--page-length", "0",
                                             "--rip"};
// Holds a backslash and an r as two characters, not the carriage-return byte.
const char enter[] = "\\r"; // no stop key: it answers the final wait for Enter

const std::string reading = "\n\x07\x0c\nReading data...";
const std::string readError = "\x01"
                              "Error reading log file! Please inform sysop!\n\n\x07Press "
                              "\x03[Enter]\x07 to continue.\t";
const std::string prompt = "\n\x07Press \x03[Enter]\x07 to continue.\t";

std::string repeat(char c, int n) {
  return std::string(n, c);
}

std::string titleLine(const char *unit, const std::string &title) {
  char buffer[160];
  // %-3s pads a lone % to the width of BPS, which keeps the bar in the same column. A title of 79
  // characters and the 12 around it fit the buffer; longer text would be cut.
  std::snprintf(buffer, sizeof buffer, "\n\x0c\x06 %-3s\x07\xba\x06 %s\n", unit, title.c_str());
  return buffer;
}

// The RIPscrip buttons of the bars, between the colour and the labels.
std::string ripBars(const std::string &out) {
  // The newline matters: an earlier c0F in the scene is followed by more commands on its line. The
  // 6 added below is the length of this marker. The fallback text keeps a missing scene apart from
  // a scene without bars, which gives an empty string.
  size_t start = out.find("!|c0F\n");
  size_t end = out.find("!|@2H79");
  if (start == std::string::npos || end == std::string::npos || end < start)
    return "(no scene)";
  return out.substr(start + 6, end - start - 6);
}

// The scale values of the RIPscrip scene, "40 30 20 10 ".
std::string ripScale(const std::string &out) {
  std::string scale;
  for (size_t at = out.find("!|c0E|@15"); at != std::string::npos;
       at = out.find("!|c0E|@15", at + 1)) {
    // The nine characters searched for are followed by a two-digit y, so the value starts at 11.
    // It is right-aligned in five characters, and atoi skips the blanks.
    int value = std::atoi(out.substr(at + 11, 5).c_str());
    scale += std::to_string(value) + " ";
  }
  return scale;
}

// Each test writes the board's log before it runs the module, which reads the log at its start. A
// second run in the same test reads that log again unless the test replaces or removes it.
class UsegraphEndToEndTest : public DemoBoardTest {
protected:
  void writeCalls(const std::vector<TestCall> &calls) {
    std::vector<CallerLogRecord> records;
    for (const TestCall &call : calls)
      records.push_back(makeCall(call));
    bbs.writeCallerLog(records);
  }
  // The default key answers the pause at the end of the output; rip only selects the option list.
  std::string run(const std::vector<std::string> &words, const std::string &keys = enter,
                  bool rip = false) {
    return bbs.runModule("usegraph", words, keys, rip ? ripOnToday : onToday);
  }
};

TEST_F(UsegraphEndToEndTest, SpeedGraphForARipCallerSendsSceneChartAndReset) {
  // 4800 and 28800 match no named speed, so both go to the last column: 1 of 3 calls is 33 percent
  // and 2 of 3 are 66, rounded down. The ignored call is the oldest, yet the title says 7 days,
  // not 30.
  writeCalls({{daysBefore(today, 3), 10, 0, 10, 5, 2400},
              {daysBefore(today, 1), 10, 0, 10, 5, 4800},
              {daysBefore(today, 7), 10, 0, 10, 5, 28800},
              {daysBefore(today, 30), 10, 0, 10, 5, 0}}); // speed 0: ignored
  std::string out = run({"Speed"}, enter, true);
  std::string sceneStart =
      reading + "\n" +
      "!|1K|*|w0000000000|W00|Y00000100|1B00000200LK040F000B010900000F07000000\n"
      "!|1U0A08H8880000<><>|1B000002007S040F000B010900000F07000000\n"
      "!|1U0U0OGO1C0000<>\\\n"
      "Speed Statistics for the last 7 days\\\n"
      "<>\n";
  ASSERT_EQ(out.substr(0, sceneStart.size()), sceneStart);
  // 33 % at 2400 and 66 % other on a scale of 80.
  EXPECT_EQ(ripScale(out), "80 60 40 20 ");
  // Each button holds left, top, right and bottom as base-36 pairs. Column 1 starts at x 90 + 60 =
  // 150 (46) and its top is 250 - 33 * 180 / 80 = 176 (4W); column 6 starts at 450 (CI) with its
  // top at 102 (2U).
  EXPECT_EQ(ripBars(out), "!|1U464W5O6Y0000<><>\n!|1UCI2UE06Y0000<><>\n");
  EXPECT_NE(out.find("!|@2H79  1200      2400      9600      14400     16800     19200     "
                     "Other\n!|w0012271510|#|#|#\n" +
                     titleLine("%", "Speed Statistics for the last 7 days")),
            std::string::npos);
  std::string end = prompt + "\n!|1K|*\n";
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
}

TEST_F(UsegraphEndToEndTest, TextChartAloneForOtherCallers) {
  writeCalls({{daysBefore(today, 3), 10, 0, 10, 5, 2400}});
  std::string out = run({"speed"});
  // The last literal is split because \x01 would otherwise take in the digits of 100.
  std::string start = reading + "\n" + titleLine("%", "Speed Statistics for the last 3 days") +
                      "\x07" + repeat('\xcd', 4) + "\xce" + repeat('\xcd', 73) + "\xbb\n" +
                      "\x01"
                      "100\x07 \xba";
  ASSERT_EQ(out.substr(0, start.size()), start);
  EXPECT_EQ(out.find("!|"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - prompt.size()), prompt);
  // 100 % at 2400 fills the whole column: 16 rows with a full cell in column 1.
  size_t full = 0;
  // A full cell is exactly nine characters wide and its neighbours here are empty, so stepping on
  // by one character cannot count the same cell twice.
  for (size_t at = out.find(repeat('\xdb', 9)); at != std::string::npos;
       at = out.find(repeat('\xdb', 9), at + 1))
    ++full;
  EXPECT_EQ(full, 16u);
}

TEST_F(UsegraphEndToEndTest, HourlyCountsMinutesAndCallsPerDay) {
  // The loop gives 24 half-hour calls from 0 to 10 days back; with the one added below, 25 calls
  // over 10 days make 2.5 per day. Columns start at 06:00, so 12:00 is column 6 and 23:00 is
  // column 17.
  std::vector<TestCall> calls;
  for (int i = 0; i < 24; ++i)
    calls.push_back({daysBefore(today, i % 11), 12, 0, 12, 30, 9600});
  calls.push_back({daysBefore(today, 2), 23, 50, 0, 10, 14400}); // 20 minutes at 23:00
  writeCalls(calls);
  std::string out = run({"Hourly"}, enter, true);
  std::string title = "Hourly Usage Graph for the last 10 days (2.5 calls/day)";
  EXPECT_NE(out.find(title + "\\\n"), std::string::npos);
  EXPECT_NE(out.find(titleLine("%", title)), std::string::npos);
  // 12:00: 720 minutes of 10 hours = 120 %; 23:00: 20 minutes = 3 %. Scale 120.
  EXPECT_EQ(ripScale(out), "120 90 60 30 ");
  // 3 * 180 / 120 is 4 in whole numbers, which puts the top of the second bar at y 246, written
  // 6U.
  EXPECT_EQ(ripBars(out), "!|1U5I1Y5U6Y0000<><>\n"   // column 6: x 198 to 210, y 70
                          "!|1UB06UBC6Y0000<><>\n"); // column 17: x 396, 250 - 3 * 180 / 120
}

TEST_F(UsegraphEndToEndTest, LastDaysCoversTwentyFourDaysEvenWithALongerLimit) {
  // A full day has 1440 minutes, so 864 are 60 percent. A call's column is 23 minus its distance
  // in days: 1 day back is column 22 and 23 days back is column 0. The call 40 days back would
  // pass /N=60 but has no column.
  writeCalls({{daysBefore(today, 1), 0, 0, 14, 24, 2400},   // 864 minutes: 60 %
              {daysBefore(today, 23), 0, 0, 7, 12, 2400},   // 432 minutes: 30 %
              {daysBefore(today, 40), 0, 0, 23, 0, 2400},   // beyond 24 days
              {daysBefore(today, -2), 0, 0, 23, 0, 2400}}); // after today
  std::string out = run({"LastDays", "/N=60"}, enter, true);
  EXPECT_NE(out.find(titleLine("%", "Usage graph per day for the last 24 days")),
            std::string::npos);
  EXPECT_EQ(ripScale(out), "60 45 30 15 ");
  EXPECT_EQ(ripBars(out), "!|1U2I4G2U6Y0000<><>\n"   // column 0: 250 - 30 * 180 / 60 = 160
                          "!|1UDI1YDU6Y0000<><>\n"); // column 22: x 486 to 498, y 70
  EXPECT_NE(out.find("\xba\x06 Su Mo Tu We Th Fr Sa Su Mo Tu We Th Fr Sa Su Mo Tu We Th Fr Sa Su "
                     "Mo Tu \x07\xba\n"),
            std::string::npos);
}

TEST_F(UsegraphEndToEndTest, WeeklyPlacesLastYearsWeeksLeftOfThisYears) {
  // Tuesday 10 January 1995 is in week 2; 28 December 1994 in week 52, 3 January in week 1.
  writeCalls({{Date(28, 12, 94), 10, 0, 12, 48, 2400}, // 168 minutes: 1 %
              {Date(3, 1, 95), 0, 0, 16, 48, 2400}});  // 1008 minutes: 10 %
  std::string out = bbs.runModule("usegraph", {"Weekly"}, enter,
                                  {"--today", "1995-01-10", "--page-length", "0", "--rip"});
  // The December call is 2 weeks back, and the title counts the current week as well, hence 3. A
  // week has 10080 minutes, so 168 give 1 percent after rounding down and 1008 give 10, for which
  // the scale goes up to 12.
  EXPECT_NE(out.find(titleLine("%", "Usage graph per week for the last 3 weeks")),
            std::string::npos);
  EXPECT_EQ(ripScale(out), "12 9 6 3 ");
  EXPECT_EQ(ripBars(out), "!|1UD06JDC6Y0000<><>\n"   // column 21: 250 - 1 * 180 / 12 = 235
                          "!|1UDI2SDU6Y0000<><>\n"); // column 22: 250 - 10 * 180 / 12 = 100
  EXPECT_NE(out.find("\xba\x06 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53 "
                     "01 02 \x07\xba\n"),
            std::string::npos);
}

TEST_F(UsegraphEndToEndTest, AvgSpeedAveragesPerWeek) {
  // Values are in hundreds of BPS. Today and yesterday share week 11, so column 23 shows (288 +
  // 144) / 2 = 216; the call two weeks back gives 24 in column 21. The week between has no calls
  // and gets no button.
  writeCalls({{today, 10, 0, 10, 5, 28800},
              {daysBefore(today, 1), 10, 0, 10, 5, 14400},
              {daysBefore(today, 14), 10, 0, 10, 5, 2400}});
  std::string out = run({"AvgSpeed"}, enter, true);
  EXPECT_NE(out.find(titleLine("BPS", "Average connect speed for the last 2 weeks")),
            std::string::npos);
  EXPECT_EQ(ripScale(out), "240 180 120 60 ");
  EXPECT_EQ(ripBars(out), "!|1UD06GDC6Y0000<><>\n"   // column 21: 24 -> y 250 - 18
                          "!|1UE02GEC6Y0000<><>\n"); // column 23: 216 -> y 250 - 162
}

TEST_F(UsegraphEndToEndTest, NothingIsDrawnWhenAllCallsAreFromToday) {
  // Calls of today have a distance of 0 in days and in weeks. The module then stops after the
  // newline, although the calls themselves are valid.
  writeCalls({{today, 10, 0, 11, 0, 2400}, {today, 12, 0, 13, 0, 9600}});
  EXPECT_EQ(run({"LastDays"}), reading + "\n");
  EXPECT_EQ(run({"Weekly"}), reading + "\n");
}

TEST_F(UsegraphEndToEndTest, CorruptAndMissingLogsAreReportedAndLogged) {
  // The caller sees the same text for a corrupt and a missing log; the host's log is what tells
  // them apart. The valid first record does not lead to a chart.
  writeCalls({{daysBefore(today, 2), 10, 0, 11, 0, 2400}, {Date(30, 2, 94), 10, 0, 11, 0, 2400}});
  EXPECT_EQ(run({"Speed"}), reading + readError);
  EXPECT_NE(bbs.hostLog().find("BINLOG.TX corrupted!"), std::string::npos);

  bbs.removeCallerLog();
  EXPECT_EQ(run({"Hourly"}), reading + readError);
  EXPECT_NE(bbs.hostLog().find("Unable to open BINLOG.TX"), std::string::npos);
}

TEST_F(UsegraphEndToEndTest, CustomTitleNeedsAnUpperCaseT) {
  // The lower-case /t= counts as an unknown word and leaves the standard title. In the second run
  // %d becomes the 5 days and %% a single percent sign.
  writeCalls({{daysBefore(today, 5), 10, 0, 11, 0, 2400}});
  std::string out = run({"Speed", "/t=Ignored"});
  EXPECT_NE(out.find(titleLine("%", "Speed Statistics for the last 5 days")), std::string::npos);
  out = run({"Speed", "/T=Calls of %d days, 100%%"});
  EXPECT_NE(out.find(titleLine("%", "Calls of 5 days, 100%")), std::string::npos);
}

TEST_F(UsegraphEndToEndTest, StopKeyInTheMiddleOfTheChartEndsItAtOnce) {
  writeCalls({{daysBefore(today, 3), 10, 0, 10, 5, 2400}});
  // Each P pauses one stop check until the next key; the S after 20 pauses is seen by the 21st
  // check: title, border, rows 0 and 1 (eight checks each), then row 2 after its third column.
  std::string keys;
  // The count starts at the chart's title: the RIPscrip scene sent before it uses up none of these
  // checks.
  for (int i = 0; i < 20; ++i)
    keys += "Px";
  keys += "S";
  std::string out = run({"Speed"}, keys, true);
  std::string rowTwoStart =
      "    \x07\xba\x03" + repeat(' ', 10) + " " + repeat('\xdb', 9) + repeat(' ', 10);
  ASSERT_GE(out.size(), rowTwoStart.size());
  EXPECT_EQ(out.substr(out.size() - rowTwoStart.size()), rowTwoStart);
  EXPECT_EQ(out.find("Press"), std::string::npos);
  // The scene opens with the same characters followed by a bar, so with the newline the search can
  // match only the closing reset.
  EXPECT_EQ(out.find("!|1K|*\n", 10), std::string::npos); // no closing reset
}

} // namespace
