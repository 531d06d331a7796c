// The test host of the plug-ins' unit tests: scripted keys, the hang-up when they run out, the
// kind-7 handlers the host calls when the run has ended so, and the output calls recorded as
// capture codes.
#include "contract/CaptureCodes.h"
#include "frame/HostServices.h"
#include "frame/testing/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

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
  EXPECT_EQ(HostWaitKey("QR"), 'Q');
  char buffer[8];
  EXPECT_EQ(HostInput(buffer, 5, HostCall::inputDigits), 2);
  EXPECT_STREQ(buffer, "30");
  EXPECT_EQ(host.terminalOutput(), "30");
  EXPECT_FALSE(host.hungUp());
  handlerCalls = 0;
  EXPECT_EQ(HostWaitKey("YN"), 'Y');
  EXPECT_TRUE(host.hungUp());
  EXPECT_EQ(HostInput(buffer, 5, 0), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(HostAskYesNo(0), 0);
  // The host calls the handlers once the run has ended, once.
  EXPECT_EQ(handlerCalls, 0);
  host.endRun();
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_EQ(handlerSeen, &marker);
  host.endRun();
  EXPECT_EQ(handlerCalls, 1);
  // After the hang-up nothing reaches the caller.
  host.clearOutput();
  HostPrintf("gone");
  EXPECT_EQ(host.output(), "");
  EXPECT_EQ(host.terminalOutput(), "");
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
  EXPECT_EQ(HostStopCheck(), 0);
  EXPECT_EQ(HostPollKey(), 'a');
  EXPECT_EQ(HostStopCheck(), 1);
  EXPECT_EQ(HostStopCheck(), 1);
  HostStopKeysOff();
}

} // namespace
