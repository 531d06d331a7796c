/*
 * Runs the init sub-command inside the test process on a temporary folder, then checks the BBS it
 * leaves there. The fixture fixes the clock and lays out a module folder, and a test then calls
 * init() before it opens the results. Some checks read raw bytes at fixed offsets, others load the
 * same files through the classes that use them, so both views have to agree. Code that opens paths
 * on drive C: needs mapDrive() on the folder first. The bankbook test goes furthest and replays
 * each transaction to arrive at the stored balances.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "bank/AccountFields.h"
#include "bank/BankLimits.h"
#include "bank/BankRules.h"
#include "common/BankbookRecord.h"
#include "common/CallerLogRecord.h"
#include "common/Clock.h"
#include "common/Date.h"
#include "common/HostConfig.h"
#include "common/LevelTable.h"
#include "common/LittleEndian.h"
#include "common/ProfileFile.h"
#include "common/UserFile.h"
#include "common/UserIndexFile.h"
#include "host/commands/BbsCommands.h"
#include "host/commands/tests/CommandRunner.h"
#include "host/core/SshHostKey.h"
#include "host/storage/messages/SqliteMessageBase.h"
#include "host/storage/users/LevelFile.h"
#include "host/storage/users/PasswordHash.h"
#include "host/storage/users/UserBase.h"
#include "testkit/TempFolder.h"

namespace {

// Gives each test its own folder. The BBS folder itself is only named here, not created, because
// init has to make it and BadWordsAreRefused checks that refused words leave it absent.
class InitCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Has to come before init runs: the log and bankbook tests measure their dates against this
    // day, and the log test also against this minute.
    setFixedClock({2026, 3, 5, 20, 30, 0}); // 5 March 2026, 20:30
    modules = folder.file("modules");
    std::filesystem::create_directories(modules);
    std::ofstream(modules + "/lastcall.so") << "module";
    // A file without the .so ending, to show that init copies modules and not the whole folder.
    std::ofstream(modules + "/notes.txt") << "not a module";
    bbs = folder.file("bbs");
  }
  // Drops the fixed clock so that it does not stay set for later tests in the same process.
  void TearDown() override { setClockSource(nullptr); }

  // Returns the exit code: 0 when the BBS was made, 1 when one exists and --force is absent. Extra
  // words go after the standard ones, so init({"--force"}) keeps the same folder, modules and
  // password.
  int init(std::vector<std::string> extra = {}) {
    std::vector<std::string> words = {"init",  bbs, "--modules", modules, "--sysop-password",
                                      "s3cret"};
    words.insert(words.end(), extra.begin(), extra.end());
    return runCommand(initCommand, words);
  }
  std::vector<unsigned char> bytes(const std::string &name) const {
    return folder.bytes("bbs/" + name);
  }

  TempFolder folder;
  std::string modules;
  std::string bbs;
};

// 36 is an upper limit, not the width of each field: the text at 1586 has only 26 bytes before the
// one at 1612, so it must end earlier for the comparison to hold. Nothing here checks the record's
// length, so the caller must know that offset + 36 bytes exist.
std::string text(const std::vector<unsigned char> &record, size_t offset) {
  return LittleEndian::loadText(record.data() + offset, 36);
}

TEST_F(InitCommandTest, ConfigurationHoldsTheBbsTexts) {
  ASSERT_EQ(init(), 0);
  std::vector<unsigned char> config = bytes("Config.Tvx");
  // Stops the test on a short file, since text() would read past its end. The furthest read ends
  // at 1612 + 36 = 1648.
  ASSERT_EQ(config.size(), 2000u);
  EXPECT_EQ(text(config, 81), "Sysop");
  EXPECT_EQ(text(config, 239), "C:\\");
  EXPECT_EQ(text(config, 1354), "Talvenix Demo BBS");
  EXPECT_EQ(text(config, 1550), "Oulu, Finland");
  EXPECT_EQ(text(config, 1586), "+358-8-555-0100");
  EXPECT_EQ(text(config, 1612), "TVXDEMO");
}

TEST_F(InitCommandTest, TheCommonClassesReadTheFolderBackAsPluginsSeeIt) {
  ASSERT_EQ(init(), 0);
  BbsFolder(bbs).mapDrive(); // drive C: is the BBS folder, as for the plug-ins
  HostConfig config("C:\\");
  ASSERT_TRUE(config.load());
  EXPECT_STREQ(config.sysopName().text(), "Sysop");
  EXPECT_STREQ(config.systemDirectory().text(), "C:\\");
  EXPECT_STREQ(config.bbsName().text(), "Talvenix Demo BBS");
  EXPECT_STREQ(config.qwkId().text(), "TVXDEMO");

  UserBase users{BbsFolder(bbs)};
  int anna = users.find("Anna Koivu");
  // Record 0 is the sysop, so a demo caller is at 1 or above; -1 would mean not found.
  ASSERT_GE(anna, 1);
  UserIndexFile index("C:\\");
  // The index is asked in capitals and must give the same number as the user base, which is also
  // the record number used in the extension file below. The three user files therefore have to
  // keep their records in the same order.
  EXPECT_EQ(index.findUser("ANNA KOIVU"), anna);
  UserFile extension("C:\\");
  ASSERT_TRUE(extension.open(DataFile::modeRead));
  ASSERT_TRUE(extension.read(anna));
  EXPECT_STREQ(extension.userName().text(), "Anna Koivu");
  EXPECT_EQ(extension.counter(0), 45) << "her time balance";
  EXPECT_TRUE(extension.areaSet().test(1000));
  extension.close();

  std::vector<unsigned char> rows = bytes("Levels.Tvx");
  // The row count comes from the file size, so the table has no header to skip.
  LevelTable table(rows.data(), static_cast<int>(rows.size() / LevelTable::rowSize));
  // A level without its own row takes the nearest row below it: 30 gets row 20 and 60000 gets row
  // 255. Level 5 is under the lowest row and gets none. 60000 also shows that levels are compared
  // unsigned, as it would be negative in 16 signed bits.
  struct Case {
    std::uint16_t level;
    std::uint16_t rowLevel; // 0: no row
    std::int16_t kbytes;
  } cases[] = {{20, 20, 2000}, {30, 20, 2000}, {255, 255, 32767}, {60000, 255, 32767}, {5, 0, 0}};
  for (const Case &c : cases) {
    int row = table.levelEntry(c.level);
    // -1 is no valid row, so the row's fields must not be read in this case.
    if (c.rowLevel == 0) {
      EXPECT_EQ(row, -1) << c.level;
      continue;
    }
    ASSERT_GE(row, 0) << c.level;
    EXPECT_EQ(table.level(row), c.rowLevel);
    EXPECT_EQ(table.dailyKbytes(row), c.kbytes);
  }
}

TEST_F(InitCommandTest, UsersHaveHashedPasswordsAndLevelsOfTheTable) {
  ASSERT_EQ(init(), 0);
  std::vector<LevelFile::Row> levels;
  ASSERT_TRUE(LevelFile::load(bbs + "/Levels.Tvx", levels));
  ASSERT_GE(levels.size(), 3u);
  // The file is nothing but 28-byte rows, so its size must match the rows loaded exactly.
  EXPECT_EQ(bytes("Levels.Tvx").size(), levels.size() * 28);
  UserBase users{BbsFolder(bbs)};
  ASSERT_EQ(users.count(), 6);
  BbsUser sysop;
  ASSERT_TRUE(users.read(0, sysop));
  EXPECT_EQ(sysop.name(), "Sysop");
  EXPECT_TRUE(PasswordHash::verify("s3cret", sysop.passwordHash()));
  for (int i = 0; i < users.count(); ++i) {
    BbsUser user;
    ASSERT_TRUE(users.read(i, user));
    // Looking up a user's name must lead back to the same record, which also proves that no two
    // demo users share a name.
    EXPECT_EQ(users.find(user.name()), i);
    EXPECT_GE(LevelFile::rowFor(levels, user.level()), 0) << user.name();
    // rowFor() may fall back to a lower row, so finding one is not enough; the row's level has to
    // be the user's own.
    EXPECT_EQ(levels[static_cast<size_t>(LevelFile::rowFor(levels, user.level()))].level,
              user.level())
        << "every demo level has its own row";
    // Only the sysop at record 0 gets the password from the command line; the other accounts share
    // the demo password.
    if (i > 0) {
      EXPECT_TRUE(PasswordHash::verify("caller", user.passwordHash())) << user.name();
    }
  }
  // The sysop's password must not appear as plain text in any of the user files, not just be
  // absent from the field where the hash is kept.
  for (const char *name : {"Users.Tvx", "UsersTx.Bbs", "UsersIdx.Bbs"}) {
    std::vector<unsigned char> file = bytes(name);
    std::string content(file.begin(), file.end());
    EXPECT_EQ(content.find("s3cret"), std::string::npos) << name;
  }
}

TEST_F(InitCommandTest, CallerLogHasWeeksOfValidCallsOnSeveralNodes) {
  ASSERT_EQ(init(), 0);
  std::vector<unsigned char> log = bytes("BINLOG.TX");
  ASSERT_EQ(log.size() % CallerLogLayout::size, 0u);
  ASSERT_GT(log.size(), 0u);
  UserBase users{BbsFolder(bbs)};
  // The year is an offset from 1900, so 126 is 2026, the day of the fixed clock.
  Date today(5, 3, 126);
  std::set<int> nodes;
  // These start values let the first record pass the order check, as any day is above 0. The
  // variable first starts at today and only moves back.
  DayNumber first = today.dayNumber(), previous = 0;
  int previousLogin = -1;
  for (size_t at = 0; at < log.size(); at += CallerLogLayout::size) {
    CallerLogRecord record(log.data() + at);
    Date date(record.day(), record.month(), record.yearOffset());
    ASSERT_TRUE(date.isValid()) << at;
    ASSERT_LE(record.loginHour(), 23);
    ASSERT_LE(record.logoutHour(), 23);
    ASSERT_LE(record.loginMinute(), 59);
    ASSERT_GT(record.speed(), 0);
    ASSERT_GE(users.find(record.name()), 0) << record.name();
    DayNumber day = date.dayNumber();
    ASSERT_LE(day, today.dayNumber());
    // Minutes since midnight, so that calls on one day can be compared and the online minutes
    // added.
    int login = record.loginHour() * 60 + record.loginMinute();
    ASSERT_TRUE(day > previous || (day == previous && login >= previousLogin)) << "oldest first";
    if (day == today.dayNumber()) {
      // The fixed time is minute 1230. A call from 19:50 (1190) lasting 40 minutes would end
      // exactly there and fail, since the end must be earlier than now.
      ASSERT_LT(login + record.minutesOnline(), 20 * 60 + 30) << "no call ends after now";
    }
    previous = day;
    previousLogin = login;
    first = std::min(first, day);
    nodes.insert(record.node());
  }
  EXPECT_GE(today.dayNumber() - first, 28) << "several weeks";
  EXPECT_GE(nodes.size(), 3u);
}

TEST_F(InitCommandTest, BankRulesGiveEveryKeyForEveryLevel) {
  ASSERT_EQ(init(), 0);
  std::vector<unsigned char> ini = bytes("Horavex.Ini");
  std::string content(ini.begin(), ini.end());
  EXPECT_NE(content.find("\r\n"), std::string::npos);
  std::vector<LevelFile::Row> levels;
  ASSERT_TRUE(LevelFile::load(bbs + "/Levels.Tvx", levels));
  // Besides one section for each row of the level table there must be an [OTHERS] section.
  // Building the list from the table keeps the test right when demo levels are added.
  std::vector<std::string> sections = {"[OTHERS]"};
  for (const LevelFile::Row &row : levels)
    sections.push_back("[LEVEL " + std::to_string(row.level) + "]");
  const char *keys[] = {"MaxTimeBalance",   "MaxTimeDeposit",   "MaxTimeWithdraw",
                        "MaxTimeLoan",      "TimeRedemption",   "TimeIntrest",
                        "CostPerMinute",    "CanTransferTime",  "MaxKbyteBalance",
                        "MaxKbyteDeposit",  "MaxKbyteWithdraw", "MaxKbyteLoan",
                        "KbyteRedemption",  "KbyteIntrest",     "CostPerKByte",
                        "CanTransferKbyte", "WriteTransferMsg", "HasAccessRights"};
  for (const std::string &section : sections) {
    // The line end is part of the search, so the header has to fill the rest of its line.
    size_t start = content.find(section + "\r\n");
    ASSERT_NE(start, std::string::npos) << section;
    // The body runs to the next line that opens with a bracket, or to the end of the file for the
    // last section. Without this cut a key missing here could be found in a later section.
    size_t end = content.find("\n[", start + 1);
    std::string body = content.substr(start, end == std::string::npos ? end : end - start);
    // The line break before the key and the " = " after it make this match a whole key name at the
    // start of a line, not part of a longer one.
    for (const char *key : keys)
      EXPECT_NE(body.find(std::string("\n") + key + " = "), std::string::npos)
          << section << " " << key;
  }
  EXPECT_NE(content.find("NoAccessScreen = Hx_NoAcc\r\n"), std::string::npos);

  // As the bank reads them.
  BbsFolder(bbs).mapDrive();
  ProfileFile rules("C:\\Horavex.Ini");
  String screen;
  ASSERT_TRUE(rules.getString("General", "NoAccessScreen", screen));
  EXPECT_STREQ(screen.text(), "Hx_NoAcc");
  std::uint16_t number = 0;
  ASSERT_TRUE(rules.getUnsigned("LEVEL 20", "MaxTimeBalance", number));
  EXPECT_EQ(number, 180);
  ASSERT_TRUE(rules.getUnsigned("LEVEL 50", "CostPerKByte", number));
  EXPECT_EQ(number, 10);
  // Starts as the opposite of the expected answer, so a getBool() that returned true without
  // storing a value would be caught. The second read likewise starts from false and expects true.
  bool flag = true;
  ASSERT_TRUE(rules.getBool("LEVEL 10", "HasAccessRights", flag));
  EXPECT_FALSE(flag) << "new callers see the no-access screen";
  ASSERT_TRUE(rules.getBool("LEVEL 20", "HasAccessRights", flag));
  EXPECT_TRUE(flag);
  for (const LevelFile::Row &row : levels) {
    std::string section = "LEVEL " + std::to_string(row.level);
    ASSERT_TRUE(rules.getUnsigned(section.c_str(), "CostPerMinute", number)) << section;
    EXPECT_GT(number, 0) << section << ": a cost of 0 would make purchases free";
  }
}

TEST_F(InitCommandTest, ScreensProtocolsAndModulesAreInPlace) {
  ASSERT_EQ(init(), 0);
  for (const char *name : {"Hx_Help", "Hx_NoAcc", "Welcome"})
    for (const char *extension : {".ANS", ".ASC"})
      EXPECT_FALSE(bytes(std::string("Screens/") + name + extension).empty()) << name << extension;
  std::vector<unsigned char> ansi = bytes("Screens/Hx_Help.ANS");
  EXPECT_NE(std::string(ansi.begin(), ansi.end()).find("\x1b["), std::string::npos);

  std::vector<unsigned char> protocols = bytes("PROTOCOL.TVX");
  ASSERT_EQ(protocols.size() % 670, 0u);
  std::string offered;
  // Walks the 670-byte records and collects the letter at offset 50 of those with bit value 2 set
  // at offset 51. The comparison is on the joined string, so the order of the records counts too.
  for (size_t at = 0; at < protocols.size(); at += 670)
    if (protocols[at + 51] & 2)
      offered += static_cast<char>(protocols[at + 50]);
  EXPECT_EQ(offered, "ZYXL");

  // The fixture wrote "module", six bytes, so an empty or cut copy would fail.
  EXPECT_EQ(bytes("lastcall.so").size(), 6u);
  EXPECT_FALSE(std::filesystem::exists(bbs + "/notes.txt"));
}

TEST_F(InitCommandTest, MessageAreasHoldMessagesAndStartAgainWithForce) {
  ASSERT_EQ(init(), 0);
  // Opens the base anew for each count and lets it go on return, so no count comes from an object
  // that was open before init ran again.
  auto messagesIn = [&](int area) {
    SqliteMessageBase base;
    EXPECT_TRUE(base.open(bbs + "/Messages.db")) << base.lastError();
    return base.messageCount(area);
  };
  int before = messagesIn(1);
  EXPECT_GT(before, 0);
  {
    // The inner block ends this object's life before init runs with --force and replaces the
    // messages.
    SqliteMessageBase base;
    ASSERT_TRUE(base.open(bbs + "/Messages.db"));
    EXPECT_GE(base.highestArea(), 1);
    StoredMessage extra;
    extra.from = "Anna Koivu";
    extra.to = "All";
    extra.subject = "Hello";
    ASSERT_GT(base.post(1, extra), 0);
  }
  EXPECT_EQ(messagesIn(1), before + 1);
  ASSERT_EQ(init({"--force"}), 0);
  EXPECT_EQ(messagesIn(1), before);
}

TEST_F(InitCommandTest, AnExistingBbsIsReplacedOnlyWithForce) {
  ASSERT_EQ(init(), 0);
  // This one object is used across the later init calls, so its count has to follow the file on
  // disk: 6 demo users, 7 with the extra one, then 6 again.
  UserBase users{BbsFolder(bbs)};
  BbsUser extra;
  extra.setName("Extra Caller");
  ASSERT_GE(users.add(extra), 0);
  size_t logSize = bytes("BINLOG.TX").size();

  EXPECT_EQ(init(), 1);
  EXPECT_EQ(users.count(), 7) << "nothing was touched";
  EXPECT_EQ(init({"--force"}), 0);
  EXPECT_EQ(users.count(), 6);
  EXPECT_EQ(users.find("Extra Caller"), -1);
  // An equal size shows that the old calls were not kept with new ones appended, and that the demo
  // log comes out the same length each time.
  EXPECT_EQ(bytes("BINLOG.TX").size(), logSize) << "the log starts again";
}

TEST_F(InitCommandTest, BadWordsAreRefused) {
  // Exit code 2 stands for wrong words: no folder, an unknown option, an option without its value,
  // and an empty password.
  EXPECT_EQ(runCommand(initCommand, {"init"}), 2);
  EXPECT_EQ(runCommand(initCommand, {"init", bbs, "--colour"}), 2);
  EXPECT_EQ(runCommand(initCommand, {"init", bbs, "--sysop-password"}), 2);
  EXPECT_EQ(runCommand(initCommand, {"init", bbs, "--sysop-password", ""}), 2);
  // The words must be checked before anything is written, so even the folder may not exist.
  EXPECT_FALSE(std::filesystem::exists(bbs));
  EXPECT_EQ(runCommand(initCommand, {"init", "--help"}), 0);
}

} // namespace

namespace {

// Every demo account, replayed from the demo's bankbook: what the transactions add up to.
struct Replayed {
  int timeBalance = 0;
  int kbyteBalance = 0;
  int timeBorrowed = 0;
  // Stays a default Date for a user without a session record, and the account must then hold that
  // same date.
  Date lastSession;
};

} // namespace

// Reads the bankbook from the oldest record on, keeps a running account for each name, and at the
// end compares it with every stored user. A change to the demo's transactions or to its accounts
// has to be made in both.
TEST_F(InitCommandTest, TheBankbookAddsUpToTheAccounts) {
  ASSERT_EQ(init(), 0);
  std::vector<unsigned char> book = bytes("Horavex.Bin");
  ASSERT_FALSE(book.empty());
  ASSERT_EQ(book.size() % BankbookRecord::size, 0u);

  BbsFolder(bbs).mapDrive();
  UserBase users{BbsFolder(bbs)};
  std::map<std::string, Replayed> replayed;
  Date today(5, 3, 126);
  // 1 January 1900, earlier than any demo record, so the first one passes the order check.
  Date previous(1, 1, 0);
  for (size_t offset = 0; offset < book.size(); offset += BankbookRecord::size) {
    BankbookRecord record;
    std::memcpy(record.bytes(), book.data() + offset, BankbookRecord::size);
    std::string name = record.userName().text();
    ASSERT_GE(users.find(name), 0) << name << " is not a demo user";
    // Oldest first, nothing in the future, within some six weeks.
    EXPECT_FALSE(record.date() < previous);
    EXPECT_FALSE(today < record.date());
    EXPECT_LE(today.dayNumber() - record.date().dayNumber(), 42);
    previous = record.date();
    // Creates a zeroed account at a name's first record. The reference stays valid when the
    // transfer case below adds another name, because a std::map does not move its entries; a
    // vector or a hash table with stored values moved about would not allow this.
    Replayed &account = replayed[name];
    int amount = record.amount();
    switch (record.type()) {
    case bankbookSessionStart:
      account.lastSession = record.date();
      break;
    case bankbookDepositTime:
      account.timeBalance += amount;
      break;
    case bankbookDepositKbytes:
      account.kbyteBalance += amount;
      break;
    case bankbookWithdrawTime:
      account.timeBalance -= amount;
      break;
    case bankbookTransferTime:
      // A transfer has a single record, under the giver's name, so both sides are booked from it:
      // 30 minutes take 30 from the giver and add 30 to the receiver.
      account.timeBalance -= amount;
      replayed[record.otherName().text()].timeBalance += amount;
      break;
    case bankbookLendTime: {
      BbsUser user;
      ASSERT_TRUE(users.read(users.find(name), user));
      // The interest depends on the user's level, so the user is read first. The balance grows by
      // the amount lent, while the debt is what loanDebt() makes of it with that interest.
      BankRules rules = loadBankRules((bbs + "/").c_str(), user.level());
      account.timeBalance += amount;
      account.timeBorrowed += loanDebt(static_cast<std::uint16_t>(amount), rules.timeIntrest);
      break;
    }
    default:
      ADD_FAILURE() << "a record of type " << record.type() << " the replay does not know";
    }
    // Checked after each record and not just at the end, so a withdrawal that comes before the
    // deposit covering it fails even when the final sum is right.
    ASSERT_GE(account.timeBalance, 0) << name << " overdrew";
  }
  // Must stay ahead of the loop below, whose replayed[...] adds an empty account for each user
  // without records and would raise this count.
  EXPECT_GE(replayed.size(), 3u);
  for (int n = 0; n < users.count(); ++n) {
    BbsUser user;
    ASSERT_TRUE(users.read(n, user));
    AccountView account(user.data());
    // A user the bankbook never names gets zero balances here, so the stored account must be empty
    // as well.
    const Replayed &expected = replayed[user.name()];
    SCOPED_TRACE(user.name());
    EXPECT_EQ(account.timeBalance(), expected.timeBalance);
    EXPECT_EQ(account.kbyteBalance(), expected.kbyteBalance);
    EXPECT_EQ(account.timeBorrowed(), expected.timeBorrowed);
    EXPECT_TRUE(account.lastUsedDate() == expected.lastSession);
  }
}
#ifdef TVX_HAVE_SSH
// Unlike users, log and messages, the host key survives --force. SSH clients remember a host's key
// and warn when it changes, so making the BBS again must not replace it.
TEST_F(InitCommandTest, MakesAPrivateSshHostKeyAndKeepsItWhenMadeAgain) {
  ASSERT_EQ(init(), 0);
  std::string key = bbs + "/" + SshHostKey::fileName;
  struct stat status {};
  ASSERT_EQ(::stat(key.c_str(), &status), 0);
  // The mask removes the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  std::string fingerprint = SshHostKey::fingerprint(key);
  // rfind() with position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(fingerprint.rfind("SHA256:", 0), 0u) << fingerprint;
  ASSERT_EQ(init({"--force"}), 0);
  EXPECT_EQ(SshHostKey::fingerprint(key), fingerprint);
}
#endif
