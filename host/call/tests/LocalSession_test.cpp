#include "host/call/LocalSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/CallerLogRecord.h"
#include "common/LittleEndian.h"
#include "host/commands/BbsCommands.h"
#include "host/commands/tests/CommandRunner.h"
#include "host/core/ModuleLoader.h"
#include "host/storage/users/UserBase.h"
#include "host/terminal/Palette.h"
#include "host/terminal/ScriptedTerminal.h"
#include "testkit/TempFolder.h"

namespace {

// Where the tests find the time balance in the raw bytes of a user record, as a 16-bit
// little-endian number. They compare it before and after a call and do not rely on its starting
// value.
constexpr int timeBalanceOffset = 0x384;

// Copies of what the runner was given, because the session is gone by the time a test looks at
// them.
struct RunCall {
  std::string path;
  std::vector<std::string> words;
  std::string baseDirectory; // what the session lends the plug-in
};

class LocalSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    setFixedClock({2026, 3, 5, 20, 30, 0});
    bbs = folder.file("bbs");
    ASSERT_EQ(runCommand(initCommand, {"init", bbs, "--modules", ""}), 0);
    BbsFolder(bbs).mapDrive();
    // The new BBS may already have calls in its log; remembering the length lets newCalls skip
    // them.
    logSize = folder.bytes("bbs/BINLOG.TX").size();
  }
  // The clock source outlives the fixture, so it has to be reset or later tests would run with the
  // fixed time.
  void TearDown() override { setClockSource(nullptr); }

  // One call with the keys; the runner records what it was asked to run.
  int call(const std::string &keys, LocalSession::Options options = {}) {
    ScriptedTerminal terminal(keys);
    BbsFolder bbsFolder(bbs);
    BbsUserStore store(bbsFolder);
    // Nothing advances this clock during a call, so the time left changes only when something in
    // the session changes it.
    ManualClock clock;
    int result;
    {
      // The session as every command builds it; its held output reaches the terminal by the end.
      NodeSession node(bbsFolder, terminal, store, clock, {options.node, CharacterSet::Utf8});
      LocalSession local(node, runner, options);
      result = local.run();
    }
    output = terminal.written();
    return result;
  }
  // Opens a user base of its own, so the result is what reached the disk and not what the call
  // held in memory.
  BbsUser user(const std::string &name) {
    UserBase base{BbsFolder(bbs)};
    BbsUser record;
    EXPECT_TRUE(base.read(base.find(name), record)) << name;
    return record;
  }
  std::vector<CallerLogRecord> newCalls() {
    std::vector<unsigned char> log = folder.bytes("bbs/BINLOG.TX");
    std::vector<CallerLogRecord> records;
    // Starts at the old end of the log and goes on record by record; an incomplete record at the
    // end would be left out.
    for (size_t at = logSize; at + CallerLogLayout::size <= log.size(); at += CallerLogLayout::size)
      records.emplace_back(log.data() + at);
    return records;
  }
  // The content is no real module. The file only has to exist for the menu to list it, which is
  // enough as long as the runner does not load it.
  void placeModule(const std::string &name) { std::ofstream(bbs + "/" + name) << "module"; }

  TempFolder folder;
  std::string bbs;
  size_t logSize = 0;
  std::string output;
  std::vector<RunCall> runs;
  // Notes the request and reports success, so the menu carries on as if the plug-in had run. A
  // test may assign another runner before it makes the call.
  LocalSession::ModuleRunner runner = [this](Session &session, const std::string &path,
                                             const std::vector<std::string> &words, std::string &) {
    runs.push_back({path, words, session.baseDirectory});
    return true;
  };
};

TEST_F(LocalSessionTest, ThreeFailedTriesEndTheCall) {
  BbsUser before = user("Sysop");
  // Three pairs of name and password: a wrong password, the same name in capitals with a wrong
  // password, and an unknown name with a password that is right for Sysop. The third failure ends
  // the call, so the G is left over.
  EXPECT_EQ(call("Sysop\rguess1\rSYSOP\rguess2\rNobody Here\rdemo\rG"), 1);
  EXPECT_NE(output.find("Too many failed tries"), std::string::npos);
  EXPECT_EQ(output.find("guess"), std::string::npos) << "passwords are not echoed";
  // Six stars in a row stand for the six characters of "guess1".
  EXPECT_NE(output.find("******"), std::string::npos);
  EXPECT_TRUE(newCalls().empty());
  // A failed log-on leaves the whole record as it was, the count of calls included.
  EXPECT_EQ(user("Sysop"), before);
  std::vector<unsigned char> log = folder.bytes("bbs/Tvxhost.Log");
  std::string hostLog(log.begin(), log.end());
  // A name of the user base is logged as typed; any other text may be a password and is not.
  EXPECT_NE(hostLog.find("Failed log-on as \"Sysop\""), std::string::npos);
  EXPECT_NE(hostLog.find("Failed log-on as \"SYSOP\""), std::string::npos);
  EXPECT_NE(hostLog.find("Failed log-on with an unknown name"), std::string::npos);
  EXPECT_EQ(hostLog.find("Nobody Here"), std::string::npos);
  EXPECT_EQ(hostLog.find("guess"), std::string::npos) << "passwords are never logged";
  EXPECT_EQ(hostLog.find("demo"), std::string::npos);
}

TEST_F(LocalSessionTest, AGoodLogOnIsStoredAndLoggedAtLogOff) {
  BbsUser before = user("Sysop");
  LocalSession::Options options;
  options.node = 2;
  // The first pair fails and the second succeeds, so one failure does not spoil the call. The name
  // is typed in small letters, yet the caller log below holds "Sysop", because log-off takes the
  // name from the record.
  EXPECT_EQ(call("wrong name\rx\rsysop\rdemo\rG", options), 0);
  EXPECT_NE(output.find("Welcome, "), std::string::npos);
  BbsUser after = user("Sysop");
  EXPECT_EQ(after.calls(), before.calls() + 1);
  // The year counts from 1900, so 126 is the 2026 of the fixed clock.
  EXPECT_EQ(after.lastCallDate(), Date(5, 3, 126));
  EXPECT_EQ(after.lastCallHour(), 20);
  EXPECT_EQ(after.passwordHash(), before.passwordHash());
  std::vector<CallerLogRecord> calls = newCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name(), "Sysop");
  EXPECT_EQ(calls[0].node(), 2);
  EXPECT_EQ(calls[0].speed(), 0);
  EXPECT_EQ(calls[0].day(), 5);
  EXPECT_EQ(calls[0].month(), 3);
  EXPECT_EQ(calls[0].fullYear(), 2026);
  EXPECT_EQ(calls[0].loginHour(), 20);
  EXPECT_EQ(calls[0].loginMinute(), 30);
  EXPECT_TRUE(runs.empty());
}

TEST_F(LocalSessionTest, AHangUpInTheMenuStillStoresTheCall) {
  BbsUser before = user("Anna Koivu");
  // The keys end after the password, which the session sees as a hang-up in the menu. The log-on
  // had succeeded, so run still goes through logOff and returns 0.
  EXPECT_EQ(call("Anna Koivu\rcaller\r"), 0);
  EXPECT_EQ(user("Anna Koivu").calls(), before.calls() + 1);
  ASSERT_EQ(newCalls().size(), 1u);
  EXPECT_EQ(newCalls()[0].name(), "Anna Koivu");
}

TEST_F(LocalSessionTest, TheMenuRunsThePluginsThatArePresent) {
  placeModule("lastcall.so");
  placeModule("horavex.so");
  LocalSession::Options options;
  options.node = 4;
  EXPECT_EQ(call("Sysop\rdemo\rLXCDG", options), 0);
  EXPECT_NE(output.find("Lastcall"), std::string::npos);
  EXPECT_NE(output.find("Horavex CHECK"), std::string::npos);
  // L runs lastcall, X is passed over, C and D both run horavex with different words, and G logs
  // off: three runs from five keys.
  ASSERT_EQ(runs.size(), 3u) << "X is no entry";
  EXPECT_EQ(std::filesystem::path(runs[0].path).filename(), "lastcall.so");
  ASSERT_EQ(runs[0].words.size(), 1u);
  EXPECT_EQ(runs[0].words[0].rfind("C:\\", 0), 0u) << runs[0].words[0];
  EXPECT_EQ(std::filesystem::path(runs[1].path).filename(), "horavex.so");
  // The first word is compared with itself, so this checks the number of words and the second one.
  // The next line then shows that both horavex entries pass the same module path.
  EXPECT_EQ(runs[1].words, (std::vector<std::string>{runs[1].words[0], "CHECK"}));
  EXPECT_EQ(runs[2].words, (std::vector<std::string>{runs[1].words[0], "DEPOSIT"}));
  // The plug-ins' base directory is the node's own folder.
  for (const RunCall &run : runs)
    EXPECT_EQ(run.baseDirectory, "C:\\Nodes\\4\\");
}

TEST_F(LocalSessionTest, ChangesOfThePluginAndOfAnotherNodeBothStay) {
  placeModule("horavex.so");
  runner = [this](Session &session, const std::string &, const std::vector<std::string> &,
                  std::string &) {
    // Another node transfers 30 minutes to her while she deposits 10.
    UserBase other{BbsFolder(bbs)};
    BbsUser record;
    int number = other.find("Anna Koivu");
    other.read(number, record);
    // Written through a second user base while the call holds its older copy of the record, just
    // as another node would do it.
    LittleEndian::storeUInt16(record.data() + timeBalanceOffset,
                              LittleEndian::loadUInt16(record.data() + timeBalanceOffset) + 30);
    other.write(number, record);
    std::uint8_t *mine = session.userRecord.data() + timeBalanceOffset;
    LittleEndian::storeUInt16(mine, LittleEndian::loadUInt16(mine) + 10);
    return true;
  };
  std::uint16_t before = LittleEndian::loadUInt16(user("Anna Koivu").data() + timeBalanceOffset);
  EXPECT_EQ(call("Anna Koivu\rcaller\rHG"), 0);
  // 30 from the other node and 10 from the session make 40. Storing the session's copy as a whole
  // would give 10, and losing the session's change would give 30.
  EXPECT_EQ(LittleEndian::loadUInt16(user("Anna Koivu").data() + timeBalanceOffset), before + 40);
}

TEST_F(LocalSessionTest, TimeGrantedFollowsTheLevelTableAndTodaysUse) {
  {
    UserBase base{BbsFolder(bbs)};
    int number = base.find("Liisa Virta");
    BbsUser liisa;
    base.read(number, liisa);
    // The date must be the day of the fixed clock. With an earlier one, begin would take the call
    // as the first of a new day, reset the minutes to 0 and grant the full 60.
    liisa.setLastCallDate(Date(5, 3, 126));
    liisa.setMinutesToday(50);
    base.write(number, liisa);
  }
  struct Case {
    const char *name;
    const char *minutes;
  } cases[] = {
      {"Olli Tammi", "You have 20 minutes"},  // 30 a day, at most 20 a call
      {"Anna Koivu", "You have 60 minutes"},  // a member's day
      {"Liisa Virta", "You have 10 minutes"}, // 50 of 60 used earlier today
  };
  for (const Case &c : cases) {
    call(std::string(c.name) + "\rcaller\rG");
    std::string plain;
    // Drops the colour sequences, which would otherwise stand between "You have", the number and
    // "minutes". The inner loop stops on the closing m and the outer loop steps past it.
    for (size_t i = 0; i < output.size(); ++i) {
      if (output[i] == '\x1b') {
        while (i < output.size() && output[i] != 'm')
          ++i;
        continue;
      }
      plain += output[i];
    }
    EXPECT_NE(plain.find(c.minutes), std::string::npos) << c.name << "\n" << plain;
  }
}

// Installs a module of this build in the BBS and runs modules for real;
// false when the build has no such module.
bool installModule(const std::string &name, const std::string &bbs,
                   LocalSession::ModuleRunner &runner) {
  const char *build = std::getenv("TVX_BUILD_DIR");
  // A null pointer must not reach std::string, so an unset variable gives an empty prefix here and
  // the test below then returns false.
  std::string module = std::string(build != nullptr ? build : "") + "/modules/" + name;
  if (build == nullptr || !std::filesystem::exists(module))
    return false;
  // The copy goes into the BBS folder, where the menu looks for modules when the call starts.
  std::filesystem::copy_file(module, bbs + "/" + name);
  runner = [](Session &session, const std::string &path, const std::vector<std::string> &words,
              std::string &error) {
    ModuleRun outcome = runModule(session, path, words);
    error = outcome.error;
    return outcome.loaded;
  };
  return true;
}

TEST_F(LocalSessionTest, TheBanksDepositComesOutOfTodaysTime) {
  if (!installModule("horavex.so", bbs, runner))
    GTEST_SKIP() << "horavex.so is not built";
  std::uint16_t before = LittleEndian::loadUInt16(user("Anna Koivu").data() + timeBalanceOffset);
  // Past the intro, deposit 10 minutes, leave the bank, log off.
  EXPECT_EQ(call("Anna Koivu\rcaller\rH\rDT10\rQG"), 0);
  BbsUser anna = user("Anna Koivu");
  EXPECT_EQ(LittleEndian::loadUInt16(anna.data() + timeBalanceOffset), before + 10);
  // Log-off counts what was used before plus what was granted minus what is left: 0 + 60 - 50 =
  // 10.
  EXPECT_EQ(anna.minutesToday(), 10) << "no time passed on the clock; the deposit counts";
  EXPECT_TRUE(std::filesystem::exists(bbs + "/Horavex.Bin"));
}

TEST_F(LocalSessionTest, LastcallRunsFromTheMenu) {
  if (!installModule("lastcall.so", bbs, runner))
    GTEST_SKIP() << "lastcall.so is not built";
  EXPECT_EQ(call("Sysop\rdemo\rL\rG"), 0);
  // The later searches start at this heading, so text shown before the table cannot satisfy them.
  size_t table = output.find("Online");
  ASSERT_NE(table, std::string::npos) << output;
  EXPECT_NE(output.find("Press ", table), std::string::npos);
  bool listed = false;
  // One of these names is enough, so the test does not depend on which callers the table has room
  // for.
  for (const char *name : {"Anna Koivu", "Mikko Laine", "Liisa Virta", "Juha Niemi"})
    listed = listed || output.find(name, table) != std::string::npos;
  EXPECT_TRUE(listed);
  EXPECT_EQ(newCalls().size(), 1u);
}

} // namespace
