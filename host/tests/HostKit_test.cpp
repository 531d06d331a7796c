/*
 * Pins down the exact results of small host services: printf-style formatting, line editing, key
 * matching and the escape sequences for cursor and colour. The tests call the functions directly,
 * with no session or module around them. Line editing is driven one key at a time, and the joined
 * echo is compared along with the final text.
 */
#include "contract/CaptureCodes.h"
#include "host/services/DosFormat.h"
#include "host/services/LineEditor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds the va_list that dosFormat takes. An int is passed here at its native width, so any cut
// to 16 bits is made inside dosFormat.
std::string format(const char *pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  std::string text = dosFormat(pattern, arguments);
  va_end(arguments);
  return text;
}

// Plain %d, %u and %x use the low 16 bits: 40000 - 65536 gives -25536, and 0x12345 prints as 2345.
// The l forms use 32 bits, so -1 under %lu is 4294967295.
TEST(DosFormat, IntegerWidthsOfTheHostInterface) {
  EXPECT_EQ(format("%d", -1), "-1");
  EXPECT_EQ(format("%u", -1), "65535");
  EXPECT_EQ(format("%d", 40000), "-25536");
  EXPECT_EQ(format("%x", 0x12345), "2345");
  EXPECT_EQ(format("%ld", static_cast<int32_t>(-70000)), "-70000");
  EXPECT_EQ(format("%lu", static_cast<int32_t>(-1)), "4294967295");
  EXPECT_EQ(format("%ld", 123456789L), "123456789");
  EXPECT_EQ(format("%5d|%-4d|%03d", 7, 8, 9), "    7|8   |009");
  EXPECT_EQ(format("%*d", 4, 5), "   5");
  EXPECT_EQ(format("%-6s|%.2s|%c", "ab", "xyz", 'Q'), "ab    |xy|Q");
  // The literal is split after \x07 because a hex escape swallows the hex digits that follow it,
  // and the d of "done" is one.
  EXPECT_EQ(format("100%% \x07"
                   "done"),
            "100% \x07"
            "done");
  EXPECT_EQ(format("%s", static_cast<const char *>(nullptr)), "(null)");
  EXPECT_EQ(format("%c", 0xC4), "\xC4");
}

struct EditCase {
  const char *keys;
  int maximum;
  int mode;
  const char *text;
  const char *echo;
};

// In the second case the backspace echoes back, blank, back to wipe the b, so "ac" remains. A
// backspace on an empty line and a key past the maximum echo nothing. Mode 3 drops the letter and
// the minus sign.
TEST(LineEditor, EditsLikeTheHost) {
  const EditCase cases[] = {
      {"abc\r", 10, 0, "abc", "abc"},
      {"ab\bc\r", 10, 0, "ac", "ab\b \bc"},
      {"\b\bx\r", 10, 0, "x", "x"},
      {"abcdef\r", 3, 0, "abc", "abc"},
      {"1a2-3\r", 5, 3, "123", "123"},
      {"12\x7f"
       "4\n",
       5, 3, "14", "12\b \b4"},
      {"\r", 5, 0, "", ""},
      {"a\x01"
       "b\r",
       5, 0, "ab", "ab"},
  };
  for (const auto &c : cases) {
    LineEditor editor(c.maximum, c.mode);
    std::string echo;
    for (const char *p = c.keys; *p != 0 && !editor.done(); ++p)
      echo += editor.feed(static_cast<uint8_t>(*p));
    // The loop also stops when the keys run out, so this check proves that Enter ended the line.
    EXPECT_TRUE(editor.done()) << c.keys;
    EXPECT_EQ(editor.text(), c.text) << c.keys;
    EXPECT_EQ(echo, c.echo) << c.keys;
  }
}

// A match comes back in upper case and a key outside the set gives 0. An empty set accepts the
// key, and a line feed counts as the carriage return in the set.
TEST(LineEditor, WaitKeyAnswersUpperCaseKeysOfTheSet) {
  EXPECT_EQ(matchWaitKey("DWQ", 'd'), 'D');
  EXPECT_EQ(matchWaitKey("dwq", 'W'), 'W');
  EXPECT_EQ(matchWaitKey("DWQ", 'x'), 0);
  EXPECT_EQ(matchWaitKey("\r", '\n'), '\r');
  EXPECT_EQ(matchWaitKey("", 'z'), 'Z');
}

TEST(CaptureCodes, SequencesOfTheCalls) {
  EXPECT_EQ(captureGotoXY(2, 7), "\x1b[7;2H");
  EXPECT_EQ(captureClearEol(), "\x1b[K");
  // The low half of the attribute is the text colour and the high half the background. 0xCE splits
  // into E, bright yellow (1;33), and C, blinking on red (5;41).
  EXPECT_EQ(ansiAttribute(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(ansiAttribute(0x1F), "\x1b[0;1;37;44m");
  EXPECT_EQ(ansiAttribute(0xCE), "\x1b[0;1;5;33;41m");
}

// For the yes/no columns -1 marks a key that is no answer. The space shows why the last two
// columns are separate: it continues at a "more" prompt but stops running output.
TEST(LineEditor, KeysOfTheHostsPrompts) {
  const struct {
    int key;
    int yesNoDefaultNo, yesNoDefaultYes;
    MoreAnswer more;
    StopKey stop;
  } cases[] = {
      {'y', 1, 1, MoreAnswer::goOn, StopKey::none},
      {'N', 0, 0, MoreAnswer::stop, StopKey::none},
      {'\r', 0, 1, MoreAnswer::goOn, StopKey::none},
      {'\n', 0, 1, MoreAnswer::goOn, StopKey::none},
      {' ', -1, -1, MoreAnswer::goOn, StopKey::stop},
      {'=', -1, -1, MoreAnswer::nonStop, StopKey::none},
      {'s', -1, -1, MoreAnswer::stop, StopKey::stop},
      {0x1B, -1, -1, MoreAnswer::stop, StopKey::stop},
      {0x03, -1, -1, MoreAnswer::stop, StopKey::stop},
      {0x0B, -1, -1, MoreAnswer::stop, StopKey::stop},
      {0x13, -1, -1, MoreAnswer::none, StopKey::pause},
      {'P', -1, -1, MoreAnswer::none, StopKey::pause},
      {'x', -1, -1, MoreAnswer::none, StopKey::none},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(yesNoAnswer(c.key, 0), c.yesNoDefaultNo) << c.key;
    EXPECT_EQ(yesNoAnswer(c.key, 1), c.yesNoDefaultYes) << c.key;
    EXPECT_EQ(moreAnswer(c.key), c.more) << c.key;
    EXPECT_EQ(stopKey(c.key), c.stop) << c.key;
  }
}

} // namespace
