#include "usegraph/GraphDrawer.h"

#include <gtest/gtest.h>

#include "contract/CaptureCodes.h"
#include "contract/PluginHeader.h"
#include "frame/testing/TestHost.h"

namespace {

const std::string plain = ansiAttribute(7); // HostSetColor(7) as the host records it

GraphRequest speedRequest(std::initializer_list<int32_t> values) {
  GraphRequest request;
  int i = 0;
  for (int32_t value : values)
    request.values[i++] = value;
  request.count = 7;
  request.columnWidth = 10;
  request.unit = "%";
  request.title = "Speed Statistics for the last 9 days";
  request.labels = "  1200      2400      9600      14400     16800     19200     Other";
  return request;
}

GraphRequest hourlyRequest() {
  GraphRequest request;
  request.count = 24;
  request.columnWidth = 3;
  request.unit = "%";
  request.title = "Hourly";
  request.labels = "06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 00 01 02 03 04 05";
  return request;
}

std::string repeat(char c, int n) {
  return std::string(n, c);
}

TEST(GraphDrawerTest, TextChartRowsFollowTheScale) {
  TestHost host;
  drawGraph(speedRequest({15, 37}));
  const std::string &out = host.output();

  std::string head = "\n\x0c\x06 %  \x07\xba\x06 Speed Statistics for the last 9 days\n"
                     "\x07" +
                     repeat('\xcd', 4) + "\xce" + repeat('\xcd', 73) + "\xbb\n";
  ASSERT_EQ(out.substr(0, head.size()), head);

  // Row 0, a scale row at 40: nothing reaches it; the separators are single lines.
  std::string row0 = "\x01 40\x07 \xba" + plain;
  for (int column = 0; column < 7; ++column)
    row0.append(1, '\xc4').append(repeat('\xc4', 9));
  row0 += "\xc4\x07\xba\n";
  // Row 1: 37 is not below 15 * 40 / 16 = 37, so it is full.
  std::string row1 = "    \x07\xba\x03" + repeat(' ', 10) + " " + repeat('\xdb', 9);
  for (int column = 2; column < 7; ++column)
    row1 += repeat(' ', 10);
  row1 += " \x07\xba\n";
  // Row 8, a scale row at 20: the full cell of 37 is coloured.
  std::string row8 =
      "\x01 20\x07 \xba" + plain + repeat('\xc4', 10) + "\xc4\x03" + repeat('\xdb', 9) + plain;
  for (int column = 2; column < 7; ++column)
    row8.append(1, '\xc4').append(repeat('\xc4', 9));
  row8 += "\xc4\x07\xba\n";
  // Row 9: 15 is below 17 and 16, row 10: full.
  std::string row9 = "    \x07\xba\x03" + repeat(' ', 10) + " " + repeat('\xdb', 9) +
                     repeat(' ', 50) + " \x07\xba\n";
  std::string row10 = "    \x07\xba\x03 " + repeat('\xdb', 9) + " " + repeat('\xdb', 9) +
                      repeat(' ', 50) + " \x07\xba\n";
  for (const std::string *row : {&row0, &row1, &row8, &row9, &row10})
    EXPECT_NE(out.find(*row), std::string::npos) << *row;
  EXPECT_NE(out.find("\x01 30\x07 \xba"), std::string::npos);
  EXPECT_NE(out.find("\x01 10\x07 \xba"), std::string::npos);

  std::string tail = "\x07" + repeat('\xcd', 4) + "\xce" + repeat('\xcd', 73) + "\xb9\n" +
                     "    \xba\x06   1200      2400      9600      14400     16800     19200     "
                     "Other     \x07\xba\n"
                     "\n\x07Press \x03[Enter]\x07 to continue.\t";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  // 16 rows: each row ends with the double bar.
  size_t rows = 0;
  for (size_t at = out.find("\x07\xba\n"); at != std::string::npos;
       at = out.find("\x07\xba\n", at + 1))
    ++rows;
  EXPECT_EQ(rows, 17u); // 16 rows and the label line
  EXPECT_TRUE(host.paging());
}

TEST(GraphDrawerTest, ZeroValuesLeaveEveryCellEmptyOnTheSmallestScale) {
  TestHost host;
  drawGraph(hourlyRequest());
  const std::string &out = host.output();
  EXPECT_NE(out.find("\x01  4\x07 \xba"), std::string::npos);
  EXPECT_NE(out.find("\x01  1\x07 \xba"), std::string::npos);
  EXPECT_EQ(out.find('\xdb'), std::string::npos);
  EXPECT_EQ(out.find('\xdc'), std::string::npos);
  EXPECT_EQ(out.find("!|"), std::string::npos); // no RIPscrip for a caller without it
}

TEST(GraphDrawerTest, RipSceneFramesScaleLinesBarsAndLabels) {
  GraphRequest request = hourlyRequest();
  request.values[0] = 40;  // the full scale: y 70
  request.values[23] = 37; // 250 - 37 * 180 / 40 = 84
  std::string expected =
      "!|1K|*|w0000000000|W00|Y00000100|1B00000200LK040F000B010900000F07000000\n"
      "!|1U0A08H8880000<><>|1B000002007S040F000B010900000F07000000\n"
      "!|1U0U0OGO1C0000<>\\\n"
      "Hourly\\\n"
      "<>\n"
      "!|1B000002007K040F000B010900000F07000000|1U0U1KGO7S0000<><>|c0F|=00000003\n"
      "!|LGE741474|L2874281S|Y02000400|1B00000200LC020F000F080700000F07000000\n"
      "!|=00000001\n"
      "!|c01|L2I1YFU1Y\n!|c0E|@151T   40\n"
      "!|c01|L2I37FU37\n!|c0E|@1532   30\n"
      "!|c01|L2I4GFU4G\n!|c0E|@154B   20\n"
      "!|c01|L2I5PFU5P\n!|c0E|@155K   10\n"
      "!|c0F\n"
      "!|1U2I1Y2U6Y0000<><>\n" // column 0: x 90 to 84 + 18 = 102
      "!|1UE02CEC6Y0000<><>\n" // column 23: x 504 to 516, y 84
      "!|@2H7906 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 00 01 02 03 04 05\n"
      "!|w0012271510|#|#|#\n";
  EXPECT_EQ(ripScene(request), expected);
}

TEST(GraphDrawerTest, RipScaleOfALargeValueIsTheValueItself) {
  GraphRequest request = hourlyRequest();
  request.values[5] = 620;
  std::string scene = ripScene(request);
  for (const char *label : {"  620\n", "  465\n", "  310\n", "  155\n"})
    EXPECT_NE(scene.find(label), std::string::npos) << label;
  // The only bar, column 5, reaches the top: x 180 to 192, y 70.
  size_t bars = scene.find("!|c0F\n") + 6;
  EXPECT_EQ(scene.substr(bars, scene.find("!|@2H") - bars), "!|1U501Y5C6Y0000<><>\n");
}

TEST(GraphDrawerTest, RipCallerGetsTheSceneRawThenTheChartAndTheReset) {
  TestHost host;
  host.ripActive = true;
  host.setKeys("\r"); // Enter at the pause after the chart
  GraphRequest request = speedRequest({15, 37});
  drawGraph(request);
  EXPECT_FALSE(host.hungUp());
  const std::string &out = host.output();
  std::string scene = ripScene(request);
  ASSERT_EQ(out.substr(0, scene.size()), scene);
  EXPECT_EQ(out.substr(scene.size(), 3), "\n\x0c\x06");
  std::string end = "\n\x07Press \x03[Enter]\x07 to continue.\t\n!|1K|*\n";
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_FALSE(host.rawOutput()); // raw output is off again
  EXPECT_TRUE(host.paging());     // paging back on after the chart
  EXPECT_TRUE(host.stopKeys());
}

// A stop check that reports the stop key from its nth call on.
int stopAfter = 0;
int stopChecks = 0;
int16_t countingStopCheck() {
  return ++stopChecks >= stopAfter ? 1 : 0;
}

TEST(GraphDrawerTest, StopKeyEndsTheChartAtOnce) {
  TestHost host;
  host.ripActive = true;
  tvxHostCallTable[HostCall::StopCheck] = reinterpret_cast<uintptr_t>(&countingStopCheck);
  // Title, border, then row 0 with 7 columns and its end: the 12th check follows row 1,
  // column 1.
  stopAfter = 12;
  stopChecks = 0;
  GraphRequest request = speedRequest({15, 37, 40});
  drawGraph(request);
  const std::string &out = host.output();
  std::string expectedEnd = "    \x07\xba\x03" + repeat(' ', 10) + " " + repeat('\xdb', 9);
  ASSERT_GE(out.size(), expectedEnd.size());
  EXPECT_EQ(out.substr(out.size() - expectedEnd.size()), expectedEnd);
  EXPECT_EQ(stopChecks, 12);
  EXPECT_EQ(out.find("Press"), std::string::npos);
  EXPECT_FALSE(host.paging()); // HostPagingSwitch(1) is not called after a stop
}

TEST(GraphDrawerTest, StopKeyFromTheTestHostEndsAfterTheTitle) {
  TestHost host;
  host.setKeys(" ");
  drawGraph(speedRequest({15}));
  EXPECT_EQ(host.output(), "\n\x0c\x06 %  \x07\xba\x06 Speed Statistics for the last 9 days\n");
}

} // namespace
