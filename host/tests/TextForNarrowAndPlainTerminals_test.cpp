/*
 * Checks the two steps that fit host text to simple terminals: a filter that strips ANSI
 * sequences, even across writes, and a wrapper that breaks long lines and indents the rest.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/terminal/PlainFilter.h"
#include "host/terminal/TextWrap.h"

namespace {

TEST(PlainFilter, LeavesOutEveryControlSequenceAndKeepsTheText) {
  struct Case {
    const char *in;
    const char *out;
  };
  const Case cases[] = {
      {"\x1b[0;1;33;40mMain menu\x1b[0;37;40m", "Main menu"},
      {"\x1b[2J\x1b[HWelcome", "\r\nWelcome"},
      {"\x1b[12;5Hat\x1b[K the place", "at the place"},
      {"a\x1b"
       "b",
       "a\x1b"
       "b"}, // a lone ESC is no ANSI sequence
      {"plain text\r\n", "plain text\r\n"},
  };
  for (const Case &c : cases) {
    // The filter keeps an unfinished sequence between calls, so each case needs a fresh one.
    PlainFilter filter;
    EXPECT_EQ(filter.filter(c.in), c.out) << c.in;
  }
}

TEST(PlainFilter, ASequenceSplitOverTwoWritesIsLeftOutWhole) {
  PlainFilter filter;
  EXPECT_EQ(filter.filter("one\x1b[0;1"), "one");
  EXPECT_EQ(filter.filter(";33mtwo"), "two");
  // An ESC at the end of a write is held back, since only the next byte tells whether a sequence
  // begins.
  EXPECT_EQ(filter.filter("\x1b"), "");
  EXPECT_EQ(filter.filter("[Kthree"), "three");
}

TEST(TextWrap, LongLinesBreakAtABlankWithTheRestIndented) {
  struct Case {
    const char *line;
    int columns;
    const char *wrapped;
  };
  const Case cases[] = {
      {"  <L> Lastcall - the last callers", 80, "  <L> Lastcall - the last callers"},
      {"  <D> Horavex DEPOSIT - save what is left of today", 40,
       "  <D> Horavex DEPOSIT - save what is\n      left of today"},
      // Colour codes take no room.
      {"\x07<\x03"
       "D\x07> \x06"
       "abcdefghij klmnop",
       16,
       "\x07<\x03"
       "D\x07> \x06"
       "abcdefghij\n      klmnop"},
      // A word longer than the room is broken where the room ends.
      {"xxxxxxxxxxxxxxxxxxxxxxxxx", 21, "xxxxxxxxxxxxxxxxxxxx\n      xxxxx"},
  };
  // A line holds one character less than the columns: at 21 columns, 25 x are split into 20 and 5,
  // the rest after an indent of 6.
  for (const Case &c : cases)
    EXPECT_EQ(TextWrap::wrapLine(c.line, c.columns, 6), c.wrapped) << c.line;
}

} // namespace
