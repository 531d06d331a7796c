/*
 * Runs the text helpers over small tables of input and expected result. Helpers that edit a text
 * where it stands share expectInPlace; the Pascal pair converts one buffer back and forth, and the
 * number readers are checked by value.
 */
#include "common/TextHelpers.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

struct Case {
  const char *text;
  const char *result;
};

// Works on a writable copy, at most 63 characters long. The returned pointer must be the start of
// the buffer, so a left trim has to move the text down instead of answering a later address.
void expectInPlace(char *(*helper)(char *), const Case &c) {
  char buffer[64];
  std::strcpy(buffer, c.text);
  EXPECT_EQ(helper(buffer), buffer);
  EXPECT_STREQ(buffer, c.result) << "from \"" << c.text << "\"";
}

} // namespace

TEST(TextHelpers, Trim) {
  for (const Case &c : {Case{" \t\nab c \n", "ab c \n"}, Case{"ab", "ab"}, Case{"  ", ""}}) {
    expectInPlace(trimLeftText, c);
  }
  for (const Case &c : {Case{" \t\nab c \n\t", " \t\nab c"}, Case{"ab", "ab"}, Case{"  ", ""}}) {
    expectInPlace(trimRightText, c);
  }
  // Spaces, tabs and line feeds are trimmed, but a carriage return stays.
  for (const Case &c : {Case{" \t\nab c \n\t", "ab c"}, Case{"", ""}, Case{"\r", "\r"}}) {
    expectInPlace(trimText, c);
  }
}

TEST(TextHelpers, StripNewlineRemovesOneLineFeed) {
  for (const Case &c : {Case{"line\n", "line"}, Case{"line\n\n", "line\n"}, Case{"line", "line"},
                        Case{"", ""}, Case{"line \n", "line "}}) {
    expectInPlace(stripNewline, c);
  }
}

TEST(TextHelpers, DirectoryText) {
  for (const Case &c :
       {Case{"C:\\BBS\n", "C:\\BBS\\"}, Case{"C:\\BBS \t \n", "C:\\BBS\\"},
        Case{"C:\\BBS\\", "C:\\BBS\\"}, Case{"C:\\BBS\\  ", "C:\\BBS\\"}, Case{"", "\\"}}) {
    expectInPlace(directoryText, c);
  }
}

TEST(TextHelpers, PascalTexts) {
  // The escape stops at h, which is no hexadecimal digit: the length byte is 5 and the rest of the
  // text is cut off.
  char buffer[300] = "\x05hello and more";
  EXPECT_STREQ(pascalToText(buffer), "hello");
  EXPECT_EQ(textToPascal(buffer), buffer);
  EXPECT_EQ(buffer[0], 5);
  EXPECT_EQ(std::memcmp(buffer + 1, "hello", 5), 0);

  char empty[4] = "";
  textToPascal(empty);
  EXPECT_EQ(empty[0], 0);
  EXPECT_STREQ(pascalToText(empty), "");

  // A length byte above 127 is still a length (unsigned).
  char longText[300];
  std::memset(longText, 'x', 299);
  longText[299] = 0;
  textToPascal(longText);
  // One byte can count no further than 255, so the 299 characters are cut to that length.
  EXPECT_EQ(static_cast<unsigned char>(longText[0]), 255);
  pascalToText(longText);
  EXPECT_EQ(std::strlen(longText), 255u);
}

// Results keep the low sixteen bits: 70000 - 65536 = 4464, and 32768 becomes -32768. A sign must
// touch its digits, so "- 3" reads as 0.
TEST(TextHelpersTest, Atoi16ReadsAsTheRunTimeAndKeepsSixteenBits) {
  struct Case {
    const char *text;
    std::int16_t value;
  };
  const Case cases[] = {
      {"30", 30},      {"  \t7", 7},      {"-5x", -5},      {"+12", 12},       {"x", 0},
      {"", 0},         {"- 3", 0},        {"32767", 32767}, {"32768", -32768}, {"65535", -1},
      {"70000", 4464}, {"-70000", -4464}, {"1 2", 1},       {"\n4", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(atoi16(c.text), c.value) << '"' << c.text << '"';

  // The 32-bit sum wraps the same way, and its low half is the 16-bit answer.
  EXPECT_EQ(atoi32("70000"), 70000);
  EXPECT_EQ(atoi32("-70000"), -70000);
  EXPECT_EQ(atoi32("2147483647"), 2147483647);
  EXPECT_EQ(atoi32("4294967296"), 0);
  EXPECT_EQ(atoi32("4294967297"), 1);
  EXPECT_EQ(atoi32(" +9x"), 9);
}
