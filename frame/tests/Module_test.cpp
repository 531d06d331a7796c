// The module's own entries as linked into this test program, with the test host around them.
#include "contract/PluginHeader.h"
#include "frame/HostData.h"
#include "frame/HostServices.h"
#include "frame/StaticObject.h"
#include "frame/testing/TestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

// Static objects whose constructors and destructors use the host.
struct Greeter {
  Greeter() { HostPrintf("[ctor A %d]", HostTimeLeft()); }
  ~Greeter() { HostPrintf("[dtor A]"); }
};
struct LaterGreeter {
  LaterGreeter() { HostPrintf("[ctor B]"); }
  ~LaterGreeter() { HostPrintf("[dtor B]"); }
};
TVX_STATIC_OBJECT(LaterGreeter, laterGreeter, 40);
TVX_STATIC_OBJECT(Greeter, greeter, 32);

// How pluginMain behaves in the current test.
enum class MainMode { ReturnFive, WaitForKey, ShowWords };
MainMode mainMode = MainMode::ReturnFive;
bool reachedAfterKey = false;
std::string seenWords;

} // namespace

int pluginMain(int count, char **words) {
  switch (mainMode) {
  case MainMode::ReturnFive:
    return 5;
  case MainMode::WaitForKey:
    HostWaitKey("YN");
    reachedAfterKey = true;
    return 0;
  case MainMode::ShowWords:
    for (int i = 0; i < count; ++i)
      seenWords += std::string(words[i]) + "|";
    return 1;
  }
  return 0;
}

namespace {

TEST(Module, HeaderCarriesThePatternsOfAModuleFile) {
  EXPECT_EQ(tvxPluginHeader.version, 200);
  EXPECT_EQ(tvxPluginHeader.hostCalls, tvxHostCallTable);
  EXPECT_EQ(tvxPluginHeader.hostData, &tvxHostData);
  EXPECT_NE(tvxPluginHeader.initEntry, nullptr);
  EXPECT_NE(tvxPluginHeader.runEntry, nullptr);
  EXPECT_NE(tvxPluginHeader.exitEntry, nullptr);
  EXPECT_NE(tvxPluginHeader.earlyExit, nullptr);
}

TEST(Module, StubsOfAnEmptyTableCallNothing) {
  // No host is installed: every entry holds the module pattern.
  for (uintptr_t entry : tvxHostCallTable)
    ASSERT_EQ(entry, PluginFormat::emptyTableEntry);
  EXPECT_EQ(HostPrintf("x"), 0);
  EXPECT_EQ(HostWaitKey("Y"), 0);
  EXPECT_STREQ(FormatText("%d", 5), "");
  HostClearEol();
}

TEST(Module, ConstructorsRunAfterTheTableIsFilledAndUseTheHost) {
  EXPECT_FALSE(greeter.built());
  EXPECT_FALSE(laterGreeter.built());
  {
    TestHost host;
    host.setTimeLeft(42);
    tvxPluginHeader.initEntry();
    EXPECT_TRUE(greeter.built());
    EXPECT_TRUE(laterGreeter.built());
    EXPECT_EQ(host.output(), "[ctor A 42][ctor B]");
    host.clearOutput();
    tvxPluginHeader.exitEntry();
    EXPECT_EQ(host.output(), "[dtor B][dtor A]");
    EXPECT_FALSE(greeter.built());
  }
}

TEST(Module, MainReturningFiveGivesZero) {
  TestHost host;
  mainMode = MainMode::ReturnFive;
  char name[] = "C:\\TX\\TEST.SO";
  char *words[] = {name, nullptr};
  EXPECT_EQ(tvxPluginHeader.runEntry(1, words), 0);
}

TEST(Module, RunEntryPassesTheWords) {
  TestHost host;
  mainMode = MainMode::ShowWords;
  seenWords.clear();
  char a[] = "C:\\BBS\\HORAVEX.SO", b[] = "CHECK", c[] = "/N=2";
  char *words[] = {a, b, c, nullptr};
  EXPECT_EQ(tvxPluginHeader.runEntry(3, words), 0);
  EXPECT_EQ(seenWords, "C:\\BBS\\HORAVEX.SO|CHECK|/N=2|");
}

// A host whose key service ends the run at once, as the real host does on a hang-up.
EarlyExit exitKind = EarlyExit::Normal;
int16_t hangingUpWaitKey(const char *) {
  tvxPluginHeader.earlyExit(exitKind);
  return 'Y';
}

TEST(Module, EarlyExitsEndTheRunEntryWithZeroOrMinusOne) {
  TestHost host;
  tvxHostCallTable[HostCall::WaitKey] = reinterpret_cast<uintptr_t>(&hangingUpWaitKey);
  mainMode = MainMode::WaitForKey;
  char name[] = "X";
  char *words[] = {name, nullptr};
  const std::pair<EarlyExit, int16_t> cases[] = {{EarlyExit::Normal, 0}, {EarlyExit::Failure, -1}};
  for (const auto &[kind, result] : cases) {
    exitKind = kind;
    reachedAfterKey = false;
    EXPECT_EQ(tvxPluginHeader.runEntry(1, words), result);
    EXPECT_FALSE(reachedAfterKey);
  }
  // Outside the run entry the early exit returns and the service answers.
  EXPECT_EQ(HostWaitKey("Y"), 'Y');
}

TEST(Module, TheTestHostEndsAPlugInWhoseKeysRunOut) {
  // A wrong key, then the caller hangs up; or the key the plug-in waits for. Each is a call of
  // its own: after a hang-up the host's session is over.
  const struct {
    const char *keys;
    bool hangsUp;
  } cases[] = {{"x", true}, {"n", false}};
  mainMode = MainMode::WaitForKey;
  for (const auto &c : cases) {
    TestHost host;
    reachedAfterKey = false;
    host.setKeys(c.keys);
    EXPECT_EQ(host.runPlugin({"C:\\TEST.SO"}), 0) << c.keys;
    EXPECT_EQ(host.hungUp(), c.hangsUp) << c.keys;
    EXPECT_EQ(reachedAfterKey, !c.hangsUp) << c.keys;
    // Init and exit entries ran around it (the exit entry's output after a hang-up reaches
    // nobody, as under tvxhost).
    EXPECT_EQ(host.output(),
              c.hangsUp ? "[ctor A 60][ctor B]" : "[ctor A 60][ctor B][dtor B][dtor A]")
        << c.keys;
    EXPECT_FALSE(greeter.built()) << c.keys; // the exit entry ran
  }
}

TEST(Module, HostDataAccessorsReadTheBlock) {
  TestHost host;
  host.userRecord[4] = 'A';
  host.userNumber = 17;
  host.systemDirectory = "C:\\TX\\";
  host.setToday(31, 12, 1999);
  host.addLevel(100, -5);
  host.publish();
  EXPECT_EQ(hostUserRecord(), host.userRecord.data());
  EXPECT_EQ(hostUserNumber(), 17);
  EXPECT_STREQ(hostSystemDirectory(), "C:\\TX\\");
  EXPECT_STREQ(hostBaseDirectory(), "C:\\");
  Date today = hostToday();
  EXPECT_EQ(today.day, 31);
  EXPECT_EQ(today.month, 12);
  EXPECT_EQ(today.year, 99);
  ASSERT_EQ(hostLevelCount(), 1);
  EXPECT_EQ(hostLevelRows()[0], 100);
  EXPECT_EQ(static_cast<int16_t>(hostLevelRows()[4] | hostLevelRows()[5] << 8), -5);
  LevelTable levels = hostLevelTable();
  ASSERT_EQ(levels.count(), 1);
  EXPECT_EQ(levels.level(0), 100);
  EXPECT_EQ(levels.dailyKbytes(0), -5);
  EXPECT_EQ(hostConfigRecord(), host.configRecord.data());
}

TEST(Module, StartedFromAShellAModulePrintsTheBannerAndExitsWithOne) {
  const char *build = std::getenv("TVX_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  std::string command = std::string(build) + "/modules/frame_test_module.so";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[64];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_EQ(text, "Talvenix SDK 2.00\r\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
