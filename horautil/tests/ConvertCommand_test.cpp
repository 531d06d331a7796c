/*
 * Tests the takeover of RATS balances into the user file, first through the whole command and then
 * on the record and account classes alone. The fixture class writes a database and a user file,
 * passes the command its options, and builds the user record expected afterwards. The command
 * reads the database before it opens the user file, so each database failure must leave the users
 * unchanged. The last tests pin the narrowing to 16 bits, the name conversion and the byte offsets
 * that the command relies on.
 */
#include "horautil/ConvertCommand.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "horautil/RatsAccount.h"
#include "horautil/RatsRecord.h"
#include "horautil/tests/UtilityFixture.h"

namespace {

// Balances are signed 32-bit here, as in the record, so a case can hold values that do not fit the
// 16-bit user counters.
struct RatsEntry {
  const char *name;
  std::int32_t time;
  std::int32_t kbytes;
  std::uint16_t day, month, year;
};

class ConvertCommandTest : public UtilityTest {
protected:
  void SetUp() override {
    UtilityTest::SetUp();
    ASSERT_EQ(mkdir(path("RATS").c_str(), 0755), 0);
  }

  static RatsRecord ratsRecord(const RatsEntry &entry) {
    RatsRecord record;
    // Bytes that are not read carry a pattern.
    for (int i = 0; i < RatsRecord::size; ++i) {
      // The setters below overwrite only their own fields, so the pattern stays in the rest and
      // would show up if the command read a wrong offset.
      record.bytes()[i] = static_cast<std::uint8_t>(i * 7);
    }
    record.setName(entry.name);
    record.setTimeBalance(entry.time);
    record.setKbyteBalance(entry.kbytes);
    record.setDate(entry.day, entry.month, entry.year);
    return record;
  }

  // Writes the entries back to back with no header, so the file length is the number of entries
  // times the record size. An earlier database is replaced.
  void writeRats(const std::vector<RatsEntry> &entries) {
    std::vector<std::uint8_t> bytes;
    for (const RatsEntry &entry : entries) {
      RatsRecord record = ratsRecord(entry);
      bytes.insert(bytes.end(), record.bytes(), record.bytes() + RatsRecord::size);
    }
    writeFile(path("RATS/RATS.DAT"), bytes);
  }

  // The words are taken by value because the option pointers refer to the strings' own writable
  // storage, which has to live until the command returns.
  bool convert(std::vector<std::string> words) {
    std::vector<char *> options;
    for (auto &word : words) {
      options.push_back(word.data());
    }
    UtilityContext utility = context();
    return convertRatsAccounts(utility, static_cast<int>(options.size()), options.data());
  }

  // A user record after taking over a RATS account.
  static std::vector<std::uint8_t> takenOver(std::vector<std::uint8_t> record, std::uint16_t time,
                                             std::uint16_t kbytes, const Date &date) {
    // All eight counters go to zero first, then the first two receive the balances. A command that
    // left an old value in one of the other six would fail the comparison.
    for (int k = 0; k < 8; ++k) {
      setCounter(record, k, 0);
    }
    setCounter(record, 0, time);
    setCounter(record, 1, kbytes);
    setDates(record, date, date, date);
    return record;
  }
};

TEST_F(ConvertCommandTest, AccountsWithABalanceGoToTheUsersOfTheirName) {
  writeRats({
      {"Anna Berg", 70000, 12, 5, 3, 1994}, // 70000 minutes keep their low 16 bits
      {"Bert Carlsson", 0, 0, 6, 4, 1995},  // nothing to take over
      {"ANNA BERG", 99, 99, 7, 5, 1996},    // the first of a name wins
      {"Carl Dahl", 0, 3, 8, 6, 94},        // a year word of 94 stays 94
      {"Nobody Here", 10, 10, 1, 1, 1990},
  });
  // The first and fourth users share a name apart from letter case, so one RATS account has to
  // reach both of them.
  const std::vector<std::vector<std::uint8_t>> users = {
      userRecord("anna berg", 1, 2), userRecord("Bert Carlsson", 3, 4),
      userRecord("Carl Dahl", 5, 6), userRecord("Anna Berg", 7, 8), userRecord("", 0, 0)};
  writeUsers(users);

  EXPECT_TRUE(convert({"C:\\RATS"}));
  EXPECT_EQ(errors(), "");
  // The last count is of user records changed, not of RATS accounts used: two accounts are taken
  // over, but Anna Berg's reaches two users, which makes 3.
  EXPECT_EQ(output(), titleText("Convert the RATS accounts") +
                          "\xfe 5 RATS data records to process... \xfb\n"
                          "\xfe 5 user records to process... \xfb\n"
                          "\xfe 3 RATS records converted...\n"
                          "\xfe Done!\n");

  std::vector<std::vector<std::uint8_t>> after = readUsers();
  ASSERT_EQ(after.size(), users.size());
  // 70000 - 65536 = 4464 minutes, and the year 1994 is stored as 94. The later entry with 99 and
  // 99 must not show up here.
  EXPECT_EQ(after[0], takenOver(users[0], 4464, 12, Date(5, 3, 94)));
  EXPECT_EQ(after[1], users[1]);
  // A time balance of 0 does not stop the takeover when there are kilobytes: the old 5 becomes 0
  // and the old 6 becomes 3.
  EXPECT_EQ(after[2], takenOver(users[2], 0, 3, Date(8, 6, 94)));
  EXPECT_EQ(after[3], takenOver(users[3], 4464, 12, Date(5, 3, 94)));
  EXPECT_EQ(after[4], users[4]);
  // The database is only read.
  EXPECT_EQ(readFile(path("RATS/RATS.DAT")).size(), 5000u);
}

TEST_F(ConvertCommandTest, CountsSayRecordOrRecords) {
  struct Case {
    const char *ratsName;
    const char *summary;
  };
  // The wording depends on the count being above zero: 1 gives "records" and 0 gives "record". The
  // exact texts are pinned, so a change of wording has to be made here as well.
  const Case cases[] = {{"Anna Berg", "\xfe 1 RATS records converted...\n"},
                        {"Someone Else", "\xfe 0 RATS record converted...\n"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ratsName);
    writeRats({{c.ratsName, 5, 0, 1, 2, 2001}});
    writeUsers({userRecord("Anna Berg", 1, 1)});
    clearOutput();
    // Here the path ends with a backslash, so the file name must not get a second one.
    EXPECT_TRUE(convert({"C:\\Rats\\"}));
    EXPECT_NE(output().find(std::string(c.summary) + "\xfe Done!\n"), std::string::npos)
        << output();
  }
}

TEST_F(ConvertCommandTest, FileNameIsBuiltFromThePath) {
  writeRats({{"Anna Berg", 5, 0, 1, 2, 2001}});
  writeUsers({userRecord("Anna Berg", 1, 1)});
  // A path without a trailing backslash and in any letter case.
  EXPECT_TRUE(convert({"c:\\rats"}));
  EXPECT_EQ(errors(), "");
}

TEST_F(ConvertCommandTest, DatabaseProblemsAreReported) {
  EXPECT_FALSE(convert({}));
  EXPECT_EQ(errors(), "Error: No <ratspath> parameter specified!\n\a");
  clearOutput();
  // Too many options give the same message as none: the command accepts exactly one word.
  EXPECT_FALSE(convert({"C:\\RATS", "more"}));
  EXPECT_EQ(errors(), "Error: No <ratspath> parameter specified!\n\a");
  clearOutput();
  EXPECT_FALSE(convert({"C:\\RATS"}));
  EXPECT_EQ(errors(), "Error: Can't open C:\\Rats\\Rats.Dat...\n\a");
  EXPECT_EQ(output(), titleText("Convert the RATS accounts"));
  clearOutput();
  // One byte short of a record, so the whole-record count is 0 and the file is reported as empty
  // although it has bytes.
  writeFile(path("RATS/RATS.DAT"), std::vector<std::uint8_t>(999, 1)); // not one whole record
  EXPECT_FALSE(convert({"C:\\RATS"}));
  EXPECT_EQ(errors(), "Error: RATS database (C:\\Rats\\Rats.Dat) is empty!\n\a");
  EXPECT_EQ(output(), titleText("Convert the RATS accounts"));
}

TEST_F(ConvertCommandTest, UnreadableDatabaseLeavesTheUsersAlone) {
  writeRats({{"Anna Berg", 5, 0, 1, 2, 2001}});
  // With no permission bits set, an ordinary user's open fails.
  ASSERT_EQ(chmod(path("RATS/RATS.DAT").c_str(), 0), 0);
  if (geteuid() == 0) {
    // Root reads it anyway: a folder in the file's place can not be read.
    std::remove(path("RATS/RATS.DAT").c_str());
    ASSERT_EQ(mkdir(path("RATS/RATS.DAT").c_str(), 0755), 0);
  }
  const std::vector<std::uint8_t> users = userRecord("Anna Berg", 1, 1);
  writeFile(usersPath(), users);
  EXPECT_FALSE(convert({"C:\\RATS"}));
  EXPECT_EQ(errors(), "Error: Can't open C:\\Rats\\Rats.Dat...\n\a");
  EXPECT_EQ(readFile(usersPath()), users);
}

TEST_F(ConvertCommandTest, MissingUserFileIsReportedAfterTheDatabase) {
  writeRats({{"Anna Berg", 5, 0, 1, 2, 2001}});
  EXPECT_FALSE(convert({"C:\\RATS"}));
  // The database line is already complete when the user file turns out to be missing, which shows
  // the order of the two steps.
  EXPECT_EQ(output(), titleText("Convert the RATS accounts") +
                          "\xfe 1 RATS data records to process... \xfb\n");
  EXPECT_EQ(errors(), "Error: Can't open C:\\Userstx.Bbs...\n\a");
}

TEST_F(ConvertCommandTest, MoreAccountsThanTheListHoldsConvertNothing) {
  // 32768 is one more than the largest signed 16-bit number. All entries share one name, so
  // duplicates count towards the limit too.
  std::vector<RatsEntry> entries(32768, RatsEntry{"Anna Berg", 5, 0, 1, 2, 2001});
  writeRats(entries);
  const std::vector<std::uint8_t> users = userRecord("Anna Berg", 1, 1);
  writeFile(usersPath(), users);
  EXPECT_FALSE(convert({"C:\\RATS"}));
  EXPECT_EQ(errors(), "Error: Too many RATS accounts in C:\\Rats\\Rats.Dat!\n\a");
  EXPECT_EQ(readFile(usersPath()), users);
}

TEST(RatsAccount, BalancesAndDateFromTheRecord) {
  struct Case {
    std::int32_t time, kbytes;
    std::uint16_t day, month, year;
    bool taken;
    std::uint16_t takenTime, takenKbytes;
    Date date;
  };
  // The test for a balance looks at the full 32 bits before narrowing, so 65536 kilobytes are
  // taken and become 0. A time of -1 becomes 65535, and the year 2099 is stored as 199.
  const Case cases[] = {
      {70000, 0, 5, 3, 1994, true, 4464, 0, Date(5, 3, 94)},
      {0, 65536, 5, 3, 94, true, 0, 0, Date(5, 3, 94)}, // taken: the 32-bit test
      {0, 0, 5, 3, 1994, false, 0, 0, Date()},
      {-1, 7, 31, 12, 2099, true, 65535, 7, Date(31, 12, 199)},
  };
  for (const Case &c : cases) {
    RatsRecord record;
    record.setName("Anna Berg");
    record.setTimeBalance(c.time);
    record.setKbyteBalance(c.kbytes);
    record.setDate(c.day, c.month, c.year);
    // The stored name begins with a length byte, so it has to be converted before the account
    // reads it as text.
    record.makeNameText();
    EXPECT_EQ(RatsAccount::isTaken(record), c.taken) << c.time;
    if (c.taken) {
      RatsAccount account(record);
      EXPECT_STREQ(account.name().text(), "Anna Berg");
      EXPECT_EQ(account.timeBalance(), c.takenTime);
      EXPECT_EQ(account.kbyteBalance(), c.takenKbytes);
      EXPECT_TRUE(account.date() == c.date) << c.year;
    }
  }
}

TEST(RatsRecord, NameBecomesATextInPlace) {
  RatsRecord record;
  std::uint8_t *bytes = record.bytes();
  // A length byte of 4, then the characters. The conversion moves the four letters down one place
  // and puts the zero where the last letter was, so X and Y keep their positions.
  const std::uint8_t stored[] = {4, 'J', 'o', 'h', 'n', 'X', 'Y'};
  std::memcpy(bytes, stored, sizeof stored);
  record.makeNameText();
  EXPECT_EQ(std::memcmp(bytes, "John\0XY", 7), 0);
  EXPECT_STREQ(record.name(), "John");

  // A length beyond the field never reaches the balances.
  record.clear();
  record.setTimeBalance(0x01020304);
  // The length claims 200, but the name field has only 35 characters after its length byte and the
  // time balance starts at offset 36. The length has to be cut to 35, or the terminating zero
  // would land in later fields.
  bytes[0] = 200;
  std::memset(bytes + 1, 'a', 35);
  record.makeNameText();
  EXPECT_EQ(std::strlen(record.name()), 35u);
  EXPECT_EQ(record.timeBalance(), 0x01020304);
}

TEST(RatsRecord, FieldsAreLittleEndianAtTheirOffsets) {
  RatsRecord record;
  record.setTimeBalance(0x11223344);
  record.setKbyteBalance(-2);
  record.setDate(5, 3, 1994);
  const std::uint8_t *bytes = record.bytes();
  const std::uint8_t time[] = {0x44, 0x33, 0x22, 0x11};
  // -2 in two's complement is 0xFFFFFFFE, stored with its lowest byte first.
  const std::uint8_t kbytes[] = {0xFE, 0xFF, 0xFF, 0xFF};
  // 1994 is 0x07CA, so CA comes before 07.
  const std::uint8_t date[] = {0xCA, 0x07, 3, 0, 5, 0}; // year, month, day
  EXPECT_EQ(std::memcmp(bytes + 36, time, 4), 0);
  EXPECT_EQ(std::memcmp(bytes + 40, kbytes, 4), 0);
  EXPECT_EQ(std::memcmp(bytes + 56, date, 6), 0);
}

} // namespace
