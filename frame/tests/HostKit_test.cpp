/*
 * Checks the text formatter, the line editor, the key matcher and the capture codes by themselves
 * with literal input, then the same behaviour through the service stubs with a TestHost behind
 * them. In the later tests a stub's call goes through the host-call table to the session, which
 * takes scripted keys and records output as capture codes. A TestHost has to exist before the
 * first stub is called, and its keys have to be set before the input service that reads them.
 */
#include "frame/HostServices.h"
#include "frame/kit/CaptureCodes.h"
#include "frame/kit/DosFormat.h"
#include "frame/kit/LineEditor.h"
#include "frame/testing/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// dosFormat takes a va_list, so this wrapper lets the checks pass plain arguments. The list may be
// ended only after the text has been built from it.
std::string format(const char *pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  std::string text = dosFormat(pattern, arguments);
  va_end(arguments);
  return text;
}

TEST(DosFormat, IntegerWidthsOfTheHostInterface) {
  EXPECT_EQ(format("%d", -1), "-1");
  EXPECT_EQ(format("%u", -1), "65535");
  // Without the l, a number is cut to 16 bits: 40000 - 65536 = -25536, and 0x12345 below keeps
  // 0x2345.
  EXPECT_EQ(format("%d", 40000), "-25536");
  EXPECT_EQ(format("%x", 0x12345), "2345");
  EXPECT_EQ(format("%ld", static_cast<int32_t>(-70000)), "-70000");
  EXPECT_EQ(format("%lu", static_cast<int32_t>(-1)), "4294967295");
  EXPECT_EQ(format("%ld", 123456789L), "123456789");
  EXPECT_EQ(format("%5d|%-4d|%03d", 7, 8, 9), "    7|8   |009");
  // The star takes its width from the arguments first: width 4, then the value 5.
  EXPECT_EQ(format("%*d", 4, 5), "   5");
  EXPECT_EQ(format("%-6s|%.2s|%c", "ab", "xyz", 'Q'), "ab    |xy|Q");
  // The literal is split because the d of "done" is a hex digit and would otherwise become part of
  // the \x07 escape.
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

TEST(LineEditor, EditsLikeTheHost) {
  // A backspace that removes a character echoes "\b \b": step back, blank it, step back. On an
  // empty line it echoes nothing. Keys past the maximum are dropped without echo, so "abcdef" with
  // 3 leaves "abc". Mode 3 keeps digits only, 0x7F deletes like backspace, LF ends the line like
  // CR, and a control byte such as 0x01 is ignored.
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
    // The cast keeps bytes above 0x7F from arriving as negative numbers.
    for (const char *p = c.keys; *p != 0 && !editor.done(); ++p)
      echo += editor.feed(static_cast<uint8_t>(*p));
    EXPECT_TRUE(editor.done()) << c.keys;
    EXPECT_EQ(editor.text(), c.text) << c.keys;
    EXPECT_EQ(echo, c.echo) << c.keys;
  }
}

TEST(LineEditor, WaitKeyAnswersUpperCaseKeysOfTheSet) {
  EXPECT_EQ(matchWaitKey("DWQ", 'd'), 'D');
  EXPECT_EQ(matchWaitKey("dwq", 'W'), 'W');
  EXPECT_EQ(matchWaitKey("DWQ", 'x'), 0);
  // LF counts as CR. An empty set, as below, accepts the key and still answers it in upper case.
  EXPECT_EQ(matchWaitKey("\r", '\n'), '\r');
  EXPECT_EQ(matchWaitKey("", 'z'), 'Z');
}

TEST(CaptureCodes, SequencesOfTheCalls) {
  // The call takes the column first, the ANSI sequence the row first.
  EXPECT_EQ(captureGotoXY(2, 7), "\x1b[7;2H");
  EXPECT_EQ(captureClearEol(), "\x1b[K");
  EXPECT_EQ(ansiAttribute(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(ansiAttribute(0x1F), "\x1b[0;1;37;44m");
  // 0xCE is blink (0x80, code 5), background 4 and foreground 14, which is bright (code 1) plus 6.
  // ANSI swaps the red and blue bits, so background 4 becomes 41 and foreground 6 becomes 33.
  EXPECT_EQ(ansiAttribute(0xCE), "\x1b[0;1;5;33;41m");
}

int handlerCalls = 0;
void *handlerSeen = nullptr;
int16_t onSessionEnd(void *data) {
  ++handlerCalls;
  handlerSeen = data;
  return 1;
}

TEST(TestHost, ScriptedKeysThenHangUp) {
  TestHost host;
  int marker = 0;
  HostRegisterHandler(HostCall::eventSessionEnd, &onSessionEnd, &marker);
  host.setKeys("xq30\r");
  // The x is not in the set and is skipped; the q matches and is answered as Q.
  EXPECT_EQ(HostWaitKey("QR"), 'Q');
  char buffer[8];
  EXPECT_EQ(HostInput(buffer, 5, HostCall::inputDigits), 2);
  EXPECT_STREQ(buffer, "30");
  EXPECT_EQ(host.hostOutput(), "30");
  EXPECT_FALSE(host.hungUp());
  handlerCalls = 0;
  // No key is left, so this read is the hang-up and answers the first key of the set.
  EXPECT_EQ(HostWaitKey("YN"), 'Y');
  EXPECT_TRUE(host.hungUp());
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_EQ(handlerSeen, &marker);
  EXPECT_EQ(HostInput(buffer, 5, 0), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(HostAskYesNo(0), 0);
  EXPECT_EQ(handlerCalls, 1);
}

TEST(TestHost, RecordsOutputCallsAsCaptureCodes) {
  TestHost host;
  HostSetColorCode(5);
  HostGotoXY(3, 4);
  HostPrintf("%s %ld", "n", static_cast<int32_t>(100000));
  HostPutChar(0xC4);
  HostClearEol();
  HostSetColor(0x1E);
  EXPECT_EQ(host.output(), std::string("\x05\x1b[4;3Hn 100000\xC4\x1b[K\x1b[0;1;33;44m"));
  HostLog(1, "QWK: %d", 3);
  ASSERT_EQ(host.logLines.size(), 1u);
  EXPECT_EQ(host.logLines[0].second, "QWK: 3");
  EXPECT_STREQ(FormatText("%03d", 7), "007");
  // Two results of FormatText can be arguments of one call.
  host.clearOutput();
  // Both results exist before HostPrintf reads them, so they need separate storage; with one
  // shared buffer both would show the same number.
  HostPrintf("%s|%s", FormatText("%d", 1), FormatText("%d", 2));
  EXPECT_EQ(host.output(), "1|2");
}

TEST(TestHost, MorePromptAndStopKeys) {
  TestHost host;
  host.pageLength = 2;
  host.setKeys(" n");
  HostResetLines();
  EXPECT_EQ(HostMoreCheck(), 1);
  EXPECT_EQ(HostMoreCheck(), 1); // the space continues
  EXPECT_EQ(HostMoreCheck(), 1);
  EXPECT_EQ(HostMoreCheck(), 0); // N stops
  host.setKeys("aS");
  HostStopKeysOn();
  // The a is no stop key and stays queued, so HostPollKey still gets it. After that the S is next
  // and stops the output.
  EXPECT_EQ(HostStopCheck(), 0);
  EXPECT_EQ(HostPollKey(), 'a');
  EXPECT_EQ(HostStopCheck(), 1);
  EXPECT_EQ(HostStopCheck(), 1);
  HostStopKeysOff();
}

} // namespace
