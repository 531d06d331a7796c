/*
 * Feeds one filter several writes in a row, so the state it carries from one call to the next is
 * tested as well.
 */
#include "host/connections/door/AsciiFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiFilter, TakesOutEscapeSequencesAndKeepsTheText) {
  AsciiFilter filter;
  EXPECT_EQ(filter.filter("\x1b[0;1;31mRed\x1b[0m grey\r\n"), "Red grey\r\n");
  // Clearing the screen becomes a form feed; the cursor-home after it leaves nothing.
  EXPECT_EQ(filter.filter("\x1b[2J\x1b[HMenu"), "\x0cMenu");
  EXPECT_EQ(filter.filter("\x1b[5;10Hat\x1b[K."), "at.");
  // A sequence cut between two writes.
  EXPECT_EQ(filter.filter("one\x1b[1;"), "one");
  // The sequence is still open from the write before, so "33m" is dropped as its tail.
  EXPECT_EQ(filter.filter("33mtwo"), "two");
  // The literal is split because "\x1bc" would be read as one longer hex escape.
  EXPECT_EQ(filter.filter("\x1b"
                          "cthree\xC4"),
            "three\xC4");
}

} // namespace
