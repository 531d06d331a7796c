/*
 * Drives the module loader and the host calls with real built modules. A test usually calls start
 * with the keys the caller will type, adjusts the session, then calls run with the words for the
 * probe module. What happened is read back from the run's outcome, the captured output, the bytes
 * written to the terminal and the log. The session must be prepared before run, because the module
 * reads it while running.
 */
#include "testkit/host/ScriptedHost.h"

#include "contract/PluginHeader.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <fstream>

namespace {

using Loader = ScriptedHost;

// Each refusal must leave no header behind and name both the path and its own reason. The reason
// text matters, since a module refused for the wrong cause would otherwise pass.
TEST_F(Loader, RefusesFilesThatAreNotModulesOfThisHost) {
  std::ofstream(folder + "/text.so") << "not a shared object";
  const std::pair<std::string, std::string> cases[] = {
      {modulePath("host_broken_version"), "interface version 100, this host runs version 200"},
      {modulePath("host_broken_table"), "host-call table entry 100 is not empty"},
      {modulePath("host_broken_data"), "the host data block is not empty"},
      {modulePath("host_broken_word"), "no \"TX\" mark"},
      {modulePath("host_no_header"), "no module header"},
      {folder + "/text.so", "cannot be loaded"},
      {folder + "/missing.so", "cannot be loaded"},
  };
  for (const auto &[path, reason] : cases) {
    ModuleLoader loader;
    EXPECT_FALSE(loader.load(path)) << path;
    EXPECT_EQ(loader.header(), nullptr);
    EXPECT_NE(loader.error().find(path + ": "), std::string::npos) << loader.error();
    EXPECT_NE(loader.error().find(reason), std::string::npos) << loader.error();
  }
  // Through runModule nothing runs: the broken modules would abort if called.
  start("");
  ModuleRun outcome = runModule(*session, modulePath("host_broken_table"), {"X"});
  EXPECT_FALSE(outcome.loaded);
  EXPECT_NE(outcome.error.find("not empty"), std::string::npos);
}

// Writes into the loaded header and unloads. The second load would fail if the changed table entry
// were still there, because a table that is not empty is refused.
TEST_F(Loader, AcceptsABuiltModuleAndPutsThePatternsBack) {
  ModuleLoader loader;
  ASSERT_TRUE(loader.load(modulePath("host_probe"))) << loader.error();
  PluginHeader *header = loader.header();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->version, 200);
  header->hostCalls[27] = 1;
  header->hostWord = 3;
  loader.unload();
  // Loaded again, the module is as it was built.
  ModuleLoader again;
  EXPECT_TRUE(again.load(modulePath("host_probe"))) << again.error();
}

TEST_F(Loader, ThePlugInSeesTheHostDataBlock) {
  Session &s = start("");
  // Two level rows of 28 bytes each. The first has 10 at offset 0 and 100 at offset 4; the second
  // starts at 28 with 50, and its bytes 32 and 33, both 0xFF, read as the 16-bit value -1. That
  // gives "levels=2 10/100 50/-1".
  s.levelRows.assign(56, 0);
  s.levelRows[0] = 10, s.levelRows[4] = 100;
  s.levelRows[28] = 50, s.levelRows[32] = 0xFF, s.levelRows[33] = 0xFF;
  // Ten bytes are the nine letters and the terminating zero.
  std::memcpy(s.configRecord.data() + 81, "Sue Sysop", 10);
  s.baseDirectory = "C:\\BBS\\";
  s.systemDirectory = "C:\\TX\\";
  ModuleRun outcome = run({"data", "/N=2"});
  ASSERT_TRUE(outcome.loaded) << outcome.error;
  EXPECT_EQ(outcome.result, 0); // the module's main returns 5
  EXPECT_EQ(outcome.end, SessionEnd::None);
  EXPECT_EQ(captured(), "name=Ann Lee\n"
                        "number=1\n"
                        "today=5.3.94\n"
                        "levels=2 10/100 50/-1\n"
                        "base=C:\\BBS\\\n"
                        "system=C:\\TX\\\n"
                        "sysop=Sue Sysop\n"
                        "word0=C:\\host_probe.SO\n"
                        "word1=data\n"
                        "word2=/N=2\n");
}

// The capture keeps the module's own bytes, colour codes and line feeds included. The terminal
// gets them translated: \x0c becomes a clear and home, \x01 a bright red sequence, \xC4 the UTF-8
// line character and \n a CR LF. The tab stays in the capture but is not sent; it waits for a key
// instead.
TEST_F(Loader, OutputIsCapturedAsSentAndTranslatedForTheTerminal) {
  start("\r");
  ModuleRun outcome = run({"output"});
  ASSERT_TRUE(outcome.loaded) << outcome.error;
  EXPECT_EQ(captured(), std::string("\x0c\x01Red\x07 grey \xC4\xB3\n"
                                    "\x04x\x1b[5;10H\x1b[0;1;37;44mat 10,5\x08\x1b[K"
                                    "\n100000 65535 -2\n"
                                    "wait\tgo\n"));
  EXPECT_EQ(terminal->written(), std::string("\x1b[2J\x1b[H\x1b[0;1;31;40mRed\x1b[0;37;40m grey "
                                             "\xE2\x94\x80\xE2\x94\x82\r\n"
                                             "\x1b[0;1;36;40mx\x1b[5;10H\x1b[0;1;37;44mat 10,5"
                                             "\x08\x1b[K\r\n100000 65535 -2\r\n"
                                             "waitgo\r\n"));
  EXPECT_EQ(terminal->keysLeft(), 0u); // the tab waited for Enter
  // The backspace stepped back onto the 5 and the clear to the end of the line took it.
  EXPECT_EQ(session->screen().row(5).substr(9, 8), "at 10,  ");

  // For a CP437 caller the line characters go out as the same single bytes, and the line end still
  // becomes CR LF.
  start("\r", 1, CharacterSet::Cp437);
  run({"output"});
  EXPECT_NE(terminal->written().find(" grey \xC4\xB3\r\n"), std::string::npos);
}

TEST_F(Loader, InputEditsLinesAndKeysComeFromTheSet) {
  // The first line loses its b to the backspace and is full after eight characters, so j and k are
  // dropped. The second drops the x and stops at four digits, leaving out the 5. Then z is passed
  // over and q is taken as Q.
  start("ab\bcdefghijk\r1x2345\rzq\r");
  ModuleRun outcome = run({"input"});
  ASSERT_TRUE(outcome.loaded) << outcome.error;
  EXPECT_EQ(outcome.end, SessionEnd::None);
  EXPECT_EQ(captured(), "[acdefghi] 8\n[1234]\nQ1\n");
  // The echo reached the caller, not the capture.
  EXPECT_NE(terminal->written().find("ab\b \bcdefghi"), std::string::npos);
}

// Only two keys are scripted, so the third wait finds none. The log fixes the order of the
// shutdown: the handler is called with kind 7 first, then the exit entry runs.
TEST_F(Loader, KeysRunningOutEndTheRunAsAHangUp) {
  start("ab");
  ModuleRun outcome = run({"keys"});
  ASSERT_TRUE(outcome.loaded) << outcome.error;
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.end, SessionEnd::HangUp);
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"> probe: built", "> probe: key A", "> probe: key B",
                                      "> probe: handler kind 7", "> probe: exit entry"}));
}

// With q the module finishes on its own. The exit entry still runs, but no handler line may appear
// in the log.
TEST_F(Loader, AModuleThatEndsByItselfGetsNoHangUpHandlerCall) {
  start("abq");
  ModuleRun outcome = run({"keys"});
  EXPECT_EQ(outcome.end, SessionEnd::None);
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"> probe: built", "> probe: key A", "> probe: key B",
                                      "> probe: key Q", "> probe: exit entry"}));
}

// The limit of 10 and the event at 45 come back in the first captured line. A time-out gives
// result -1 where the hang-up gave 0, yet the handler and the exit entry are called in the same
// order.
TEST_F(Loader, TimeRunningOutEndsTheRunThroughTheSecondEarlyExit) {
  Session &s = start("q");
  s.setTimeLimit(10);
  s.setNextEvent(45);
  ModuleRun outcome = run({"time"});
  ASSERT_TRUE(outcome.loaded) << outcome.error;
  EXPECT_EQ(outcome.end, SessionEnd::TimeOut);
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(captured(), "left=10 max=45\nleft=40\nleft=0\n");
  EXPECT_EQ(logLines(), (std::vector<std::string>{"> probe: built", "> probe: handler kind 7",
                                                  "> probe: exit entry"}));
}

// Record 1 belongs to the caller, so it exists both in the store and as the session's copy. If the
// write of 77 at 0x60 missed the copy, storing that copy later would put the old value back.
TEST_F(Loader, ModulesReadAndWriteOtherUsersAndChangeTheirOwn) {
  start("");
  ModuleRun outcome = run({"users"});
  ASSERT_TRUE(outcome.loaded) << outcome.error;
  EXPECT_EQ(captured(), "read Ann Lee\nwritten 1\nmissing 0\n");
  EXPECT_EQ(users.records[1][0x60], 77);
  EXPECT_EQ(session->userRecord[0x374], 5);
  EXPECT_EQ(session->userChangedCount(), 1);
  // The write of the caller's own record reached the session's copy, and HostUserChanged
  // stored the copy with both changes.
  EXPECT_EQ(session->userRecord[0x60], 77);
  EXPECT_EQ(users.records[1][0x374], 5);
}

// The log carries over from one start to the next, so after two runs it must hold two lines of
// each kind. A module object kept from the first run would leave only one "built" line.
TEST_F(Loader, TheSameModuleRunsAgainFromAFreshStart) {
  for (int i = 0; i < 2; ++i) {
    start("q");
    run({"keys"});
    std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
  }
  // Built and destroyed once per run.
  std::vector<std::string> lines = logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "> probe: built"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "> probe: exit entry"), 2);
}

} // namespace
