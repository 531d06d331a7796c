// The test terminal itself: the positions every screen test relies on.
#include <gtest/gtest.h>

#include "../ScreenGrid.h"

namespace {

TEST(ScreenGrid, PlacesTextWhereTheCaptureCodesSay) {
  ScreenGrid grid("junk\x0c\x1b[6;33H\x03   30\n\x05\xb3 x\x1b[2;79Habcd");
  EXPECT_EQ(grid.clears(), 1);
  EXPECT_EQ(grid.text(33, 6, 5), "   30");
  EXPECT_EQ(grid.colourAt(37, 6), 3);
  EXPECT_EQ(grid.text(1, 7, 3), "\xb3 x"); // colour codes take no room; a line feed is CR LF
  EXPECT_EQ(grid.colourAt(1, 7), 5);
  EXPECT_EQ(grid.text(79, 2, 2), "ab"); // writing past column 80 wraps
  EXPECT_EQ(grid.text(1, 3, 2), "cd");
  EXPECT_EQ(grid.row(1), std::string(80, ' ')); // cleared
}

TEST(ScreenGrid, ClearToEndOfLineAndBackspace) {
  ScreenGrid grid("\x1b[4;1Hhello world\x1b[4;6H\x1b[K\x08!");
  EXPECT_EQ(grid.row(4), "hell!" + std::string(75, ' '));
}

TEST(ScreenGrid, ScrollsAtTheBottom) {
  std::string text;
  for (int i = 1; i <= 26; ++i)
    text += "line " + std::to_string(i) + "\n";
  ScreenGrid grid(text);
  EXPECT_EQ(grid.text(1, 1, 7), "line 3 ");
  EXPECT_EQ(grid.text(1, 24, 7), "line 26");
}

} // namespace
