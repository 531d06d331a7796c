/*
 * Checks the screen helpers by the exact bytes the host captures, so the order of cursor moves,
 * colour codes and text counts as well as their content. The spinner tests swap the clock for a
 * counter that they move by hand. The banner tests need no host and compare finished texts,
 * padding included.
 */
#include "frame/screen/Screen.h"

#include <gtest/gtest.h>

#include "contract/CaptureCodes.h"
#include "frame/testing/TestHost.h"

namespace {

// Column first, as in the host's call; the bytes of a cursor move are left to the contract's
// helper.
std::string at(int column, int row) {
  return captureGotoXY(column, row);
}
std::string repeat(char c, int n) {
  return std::string(n, c);
}

TEST(ScreenTest, DoubleBoxLeavesTheInsideAsItWas) {
  TestHost host;
  drawBox(2, 7, 79, 12, 5, 2);
  // The top and bottom edges come before the sides. Between columns 2 and 79 lie 76 marks, and
  // each of the rows 8 to 11 gets two cursor moves with nothing sent in between.
  std::string expected = std::string("\x05").append(at(2, 7)) + "\xc9" + repeat('\xcd', 76) +
                         "\xbb" + at(2, 12) + "\xc8" + repeat('\xcd', 76) + "\xbc";
  for (int row = 8; row <= 11; ++row)
    expected += at(2, row) + "\xba" + at(79, row) + "\xba";
  EXPECT_EQ(host.output(), expected);
}

TEST(ScreenTest, FilledBoxClearsTheInside) {
  TestHost host;
  // 0x82 is style 2 with the fill bit 0x80. Each inner row is now one run of side, 76 blanks and
  // side, without a second cursor move.
  drawBox(2, 7, 79, 12, 5, 0x82);
  std::string expected = std::string("\x05").append(at(2, 7)) + "\xc9" + repeat('\xcd', 76) +
                         "\xbb" + at(2, 12) + "\xc8" + repeat('\xcd', 76) + "\xbc";
  for (int row = 8; row <= 11; ++row)
    expected += at(2, row) + "\xba" + repeat(' ', 76) + "\xba";
  EXPECT_EQ(host.output(), expected);
}

TEST(ScreenTest, StylesPickTheirLineSets) {
  struct Case {
    int style;
    const char *corners; // top left, top right, bottom left, bottom right, vertical, horizontal
  } cases[] = {
      {1, "\xda\xbf\xc0\xd9\xb3\xc4"},    {2, "\xc9\xbb\xc8\xbc\xba\xcd"},
      {4, "\xd5\xb8\xd4\xbe\xb3\xcd"},    {8, "\xd6\xb7\xd3\xbd\xba\xc4"},
      {3, "\xda\xbf\xc0\xd9\xb3\xc4"},    {0, "\xda\xbf\xc0\xd9\xb3\xc4"},
      {0x88, "\xd6\xb7\xd3\xbd\xba\xc4"}, {0x7F, "\xda\xbf\xc0\xd9\xb3\xc4"},
  };
  for (const Case &c : cases) {
    TestHost host;
    drawBox(1, 1, 4, 3, 1, c.style);
    const char *k = c.corners;
    // A box from (1, 1) to (4, 3) has two horizontal marks in each edge and a single inner row,
    // row 2.
    std::string expected = std::string("\x01") + at(1, 1) + k[0] + k[5] + k[5] + k[1] + at(1, 3) +
                           k[2] + k[5] + k[5] + k[3] + at(1, 2) + k[4];
    expected += boxIsFilled(c.style) ? std::string("  ") + k[4] : at(4, 2) + k[4];
    EXPECT_EQ(host.output(), expected) << "style " << c.style;
  }
}

TEST(ScreenTest, PrintCentredIgnoresColourCodes) {
  TestHost host;
  // 20 characters, two of them colour codes: 18 visible, so column (80 - 20 + 2) / 2 + 1 = 32.
  printCentred(5, "%c%s%c%s", 3, "123456789", 0x14, "abcdefghi");
  EXPECT_EQ(host.output(), at(32, 5) + "\x03"
                                       "123456789\x14"
                                       "abcdefghi");
  host.clearOutput();
  printCentred(1, "%s", "odd");
  // Three characters leave 77 columns; half of that, rounded down, is 38, so the text starts at
  // column 39.
  EXPECT_EQ(host.output(), at(39, 1) + "odd");
  host.clearOutput();
  // At most 127 characters are printed; a line wider than the screen starts at column 1.
  printCentred(2, "%s", std::string(200, 'w').c_str());
  EXPECT_EQ(host.output(), at(1, 2) + repeat('w', 127));
}

TEST(ScreenTest, ClearRowsClearsEachRowFromColumnOne) {
  TestHost host;
  clearRows(3, 5);
  std::string eol = captureClearEol();
  EXPECT_EQ(host.output(), at(1, 3) + eol + at(1, 4) + eol + at(1, 5) + eol);
  host.clearOutput();
  // A first row below the last is an empty range and sends nothing.
  clearRows(5, 4);
  EXPECT_EQ(host.output(), "");
}

TEST(ScreenTest, PressEnterPromptsByRowAndWaitsForEnter) {
  const std::string prompt = repeat(' ', 26) + "\x07Press [\x04"
                                               "ENTER\x07]  to continue.";
  struct Case {
    int row;
    std::string output;
  } cases[] = {{0, ""}, {-1, prompt}, {23, at(1, 23) + prompt}};
  for (const Case &c : cases) {
    TestHost host;
    // The "!" after Enter must stay unread, which shows that the pause takes no key beyond the one
    // it waits for.
    host.setKeys("x\r!");
    pressEnter(c.row);
    EXPECT_EQ(host.output(), c.output) << c.row;
    EXPECT_EQ(host.keysLeft(), 1u) << c.row; // "x" was passed over, Enter taken
  }
}

TEST(ScreenTest, SetColourCombinesForegroundAndBackground) {
  TestHost host;
  setColour(14, 1);
  setColour(7, 0);
  // 31 * 16 is 0x1F0; with 15 it becomes 0x1FF, and the low 8 bits are 0xFF.
  setColour(15, 31); // only 8 bits
  EXPECT_EQ(host.output(), ansiAttribute(0x1E) + ansiAttribute(0x07) + ansiAttribute(0xFF));
}

TEST(ScreenTest, GraphicsAreAnsiOrAvatarTerminalFlags) {
  struct Case {
    // 0x9FFD holds every bit of the lower 16 except the three of 0x6002, so no other flag there
    // may count as graphics.
    uint32_t flags;
    bool graphics;
  } cases[] = {{0, false},      {0x0002, true}, {0x2000, true},     {0x4000, true},
               {0x9FFD, false}, {0x6002, true}, {0xFFFF9FFD, false}};
  for (const Case &c : cases) {
    TestHost host;
    // The flags are stored low byte first, four bytes from offset 0x260 of the user record.
    for (int i = 0; i < 4; ++i)
      host.userRecord[0x260 + i] = static_cast<uint8_t>(c.flags >> (8 * i));
    host.publish();
    EXPECT_EQ(hasGraphics(), c.graphics) << std::hex << c.flags;
  }
}

// The spinner's clock for these tests; it moves only when a test changes it.
int64_t fakeTicks = 0;
int64_t fakeTickSource() {
  return fakeTicks;
}

class SpinnerTest : public ::testing::Test {
protected:
  // The spinner's state outlives a test, so it is reset before each one, and TearDown gives the
  // earlier tick source back.
  void SetUp() override {
    resetSpinner();
    previous = setSpinnerTickSource(&fakeTickSource);
    fakeTicks = 1000;
  }
  void TearDown() override { setSpinnerTickSource(previous); }
  TickSource previous = nullptr;
};

TEST_F(SpinnerTest, StepsOnlyWhenMoreThanOneTickPassed) {
  TestHost host;
  // The first call at tick 1000 prints nothing, and neither does tick 1001. The first mark comes
  // at 1003, then one every two ticks, and after the fourth the row starts again with "/".
  for (int i = 0; i < 100; ++i)
    spin(); // all within one tick of the first call
  EXPECT_EQ(host.output(), "");
  fakeTicks += 1;
  spin();
  EXPECT_EQ(host.output(), "");
  std::string expected;
  for (char mark : {'/', '-', '\\', '|', '/'}) {
    fakeTicks += 2;
    spin();
    spin(); // the same tick again: nothing
    expected += std::string("\b") + mark;
  }
  EXPECT_EQ(host.output(), expected);
}

TEST_F(SpinnerTest, StandardOutputShowsTheMarkBeforeTheBackspace) {
  EXPECT_STREQ(stdoutSpin().text(), "");
  fakeTicks += 5;
  // With the mark first, the backspace leaves the cursor on it, so the next mark overwrites it.
  EXPECT_STREQ(stdoutSpin().text(), "/\b");
  EXPECT_STREQ(stdoutSpin().text(), "");
  fakeTicks += 2;
  EXPECT_STREQ(stdoutSpin().text(), "-\b");
}

TEST(BannerTest, PlainBannerCentresTitleAndNoticeOverARule) {
  String banner = makeBanner("HoraUtil", "2.00", "Horavex maintenance utilities", "Notice");
  // The line is 79 wide: 53 characters leave 26 blanks, 13 on each side. The notice's 6 leave 73,
  // and the odd blank goes to the right, 36 and 37.
  std::string title = "HoraUtil version 2.00. Horavex maintenance utilities."; // 53 characters
  std::string expected = repeat(' ', 13) + title + repeat(' ', 13) + "\n" + repeat(' ', 36) +
                         "Notice" + repeat(' ', 37) + "\n" + repeat('\xc4', 79);
  EXPECT_EQ(std::string(banner.text()), expected);
}

TEST(BannerTest, ColourBannerCarriesItsColourCodes) {
  String banner = makeColourBanner("Horavex", "2.00", "Talvenix Advanced TimeBank", "Hi");
  // "Horavex version 2.00. Talvenix Advanced TimeBank." is 49 visible characters.
  std::string expected = repeat(' ', 15) +
                         "\x07Horavex version 2.00. \x06Talvenix Advanced TimeBank." +
                         repeat(' ', 15) + "\n" + repeat(' ', 38) + "\x05Hi" + repeat(' ', 39) +
                         "\n\x07" + repeat('\xc4', 79);
  EXPECT_EQ(std::string(banner.text()), expected);
}

} // namespace
