// Changes of the user base that a SIGKILL cannot split: a writer process killed at random
// moments, and the replay of the journal it leaves, case by case.
#include "host/storage/users/UserJournal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "common/LittleEndian.h"
#include "host/storage/users/RecordHandle.h"
#include "host/storage/users/UserBase.h"
#include "testkit/TempFolder.h"

namespace {

constexpr int timeBalanceOffset = 0x384;
constexpr int extensionTimeBalanceOffset = 0x89;
constexpr std::uint16_t startBalance = 1000;
constexpr int bookRecordSize = 128;
constexpr std::int64_t bookLock = 0x7FFFFFF0;

std::uint16_t balanceOf(const BbsUser &user) {
  return LittleEndian::loadUInt16(user.data() + timeBalanceOffset);
}

void setBalance(BbsUser &user, std::uint16_t value) {
  LittleEndian::storeUInt16(user.data() + timeBalanceOffset, value);
}

// A book record that names the change it belongs to: the first balance after it.
PendingWrites::Write bookRecord(const std::string &path, std::uint16_t balance) {
  PendingWrites::Write write;
  write.path = path;
  write.appendLock = bookLock;
  write.bytes.assign(bookRecordSize, 0);
  LittleEndian::storeUInt16(write.bytes.data(), balance);
  write.bytes[2] = 0xB0;
  return write;
}

class UserJournalTest : public ::testing::Test {
protected:
  void SetUp() override {
    UserBase base{BbsFolder(folder_.path())};
    for (const char *name : {"Aino Aaltonen", "Eero Berglund", "Helmi Aaltonen"}) {
      BbsUser user;
      user.setName(name);
      user.setLevel(20);
      setBalance(user, startBalance);
      ASSERT_GE(base.add(user), 0);
    }
  }

  std::uint16_t storedBalance(int number) {
    UserBase base{BbsFolder(folder_.path())};
    BbsUser user;
    EXPECT_TRUE(base.read(number, user));
    return balanceOf(user);
  }

  // The balance as the three files hold it: the user file and UsersTx.Bbs must agree.
  void expectFilesInStep(int number) {
    std::vector<unsigned char> users = folder_.bytes("Users.Tvx");
    std::vector<unsigned char> extension = folder_.bytes("UsersTx.Bbs");
    ASSERT_GE(extension.size(), static_cast<std::size_t>((number + 1) * 711));
    EXPECT_EQ(
        LittleEndian::loadUInt16(users.data() + number * BbsUser::recordSize + timeBalanceOffset),
        LittleEndian::loadUInt16(extension.data() + number * 711 + extensionTimeBalanceOffset))
        << "record " << number;
  }

  std::string book() const { return folder_.file("Book.Bin"); }
  TempFolder folder_;
};

// A writer moves one minute at a time from user 2 to user 1, with a book record for each move,
// until it is killed. Whenever the kill comes, the two records and the book tell the same story.
TEST_F(UserJournalTest, AWriterKilledAtAnyMomentLeavesEachChangeWholeOrNotAtAll) {
  std::mt19937 random(11);
  std::uint16_t previous = startBalance;
  int roundsWithProgress = 0;
  for (int round = 0; round < 25; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UserBase base{BbsFolder(folder_.path())};
      for (;;) {
        BbsUser one, two;
        if (!base.read(1, one) || !base.read(2, two))
          _exit(2);
        std::vector<UserBase::Change> changes(2);
        changes[0].number = 1;
        changes[0].changed = one;
        setBalance(changes[0].changed, static_cast<std::uint16_t>(balanceOf(one) + 1));
        changes[0].asRead = &one;
        changes[1].number = 2;
        changes[1].changed = two;
        setBalance(changes[1].changed, static_cast<std::uint16_t>(balanceOf(two) - 1));
        changes[1].asRead = &two;
        if (!base.store(changes, {bookRecord(book(), balanceOf(changes[0].changed))}))
          _exit(3);
      }
    }
    usleep(static_cast<useconds_t>(1000 + random() % 20000));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << WEXITSTATUS(status);

    // Reading writes out what the killed writer left.
    std::uint16_t one = storedBalance(1);
    std::uint16_t two = storedBalance(2);
    EXPECT_FALSE(UserJournal::exists(folder_.file(UserJournal::fileName)));
    EXPECT_EQ(one + two, 2 * startBalance) << "round " << round;
    std::vector<unsigned char> records = folder_.bytes("Book.Bin");
    ASSERT_EQ(records.size() % bookRecordSize, 0u);
    ASSERT_EQ(records.size() / bookRecordSize, static_cast<std::size_t>(one - startBalance))
        << "round " << round;
    // Every move has its own record, in order, none twice.
    for (std::size_t i = 0; i < records.size() / bookRecordSize; ++i)
      ASSERT_EQ(LittleEndian::loadUInt16(records.data() + i * bookRecordSize),
                startBalance + i + 1);
    expectFilesInStep(1);
    expectFilesInStep(2);
    if (one > previous)
      ++roundsWithProgress;
    previous = one;
  }
  EXPECT_GT(roundsWithProgress, 15);
}

// The journal a writer killed after saving it leaves, replayed by the next reader: the records
// in all three files, and each book record exactly once, wherever the writer had got to.
TEST_F(UserJournalTest, AReplayWritesEachBookRecordOnceWhereverTheKillCame) {
  struct Case {
    const char *name;
    bool recordWritten; // the writer had written the book record before it was killed
    bool otherAppended; // another writer appended to the book after the kill
  };
  const Case cases[] = {
      {"killed before the book record", false, false},
      {"killed after the book record", true, false},
      {"killed before it, and another appended since", false, true},
      {"killed after it, and another appended since", true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UserJournal::remove(book());
    PendingWrites::Write first = bookRecord(book(), 1);
    ASSERT_TRUE(PendingWrites::apply(first));
    UserJournal journal;
    UserJournal::Record record;
    record.number = 1;
    UserBase base{BbsFolder(folder_.path())};
    ASSERT_TRUE(base.read(1, record.user));
    std::uint16_t before = balanceOf(record.user);
    setBalance(record.user, static_cast<std::uint16_t>(before + 7));
    ExtensionMirror::toExtension(record.user, record.extension.data());
    LittleEndian::storeUInt32(record.index.data(), UserBase::indexChecksum(record.user.name()));
    journal.records.push_back(record);
    PendingWrites::Write mine = bookRecord(book(), 2);
    mine.offset = bookRecordSize;
    journal.writes.push_back(mine);
    ASSERT_TRUE(journal.save(folder_.file(UserJournal::fileName)));
    if (c.recordWritten) {
      ASSERT_TRUE(PendingWrites::apply(bookRecord(book(), 2)));
    }
    if (c.otherAppended) {
      ASSERT_TRUE(PendingWrites::apply(bookRecord(book(), 3)));
    }

    EXPECT_EQ(storedBalance(1), before + 7);
    expectFilesInStep(1);
    std::vector<unsigned char> records = folder_.bytes("Book.Bin");
    std::vector<std::uint16_t> found;
    for (std::size_t i = 0; i + bookRecordSize <= records.size(); i += bookRecordSize)
      found.push_back(LittleEndian::loadUInt16(records.data() + i));
    std::vector<std::uint16_t> expected = {1, 2};
    if (c.otherAppended)
      expected = c.recordWritten ? std::vector<std::uint16_t>{1, 2, 3}
                                 : std::vector<std::uint16_t>{1, 3, 2};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(records.size() % bookRecordSize, 0u);
  }
}

// A journal cut short (the writer was killed while saving it) stands for a change of which
// nothing was written yet: it is dropped and the records stay as they were.
TEST_F(UserJournalTest, AJournalCutShortIsDroppedAndChangesNothing) {
  UserJournal journal;
  UserJournal::Record record;
  record.number = 0;
  UserBase base{BbsFolder(folder_.path())};
  ASSERT_TRUE(base.read(0, record.user));
  setBalance(record.user, 5);
  journal.records.push_back(record);
  journal.writes.push_back([&] {
    PendingWrites::Write write = bookRecord(book(), 5);
    write.offset = 0;
    return write;
  }());
  std::string path = folder_.file(UserJournal::fileName);
  ASSERT_TRUE(journal.save(path));
  std::vector<unsigned char> whole = folder_.bytes(UserJournal::fileName);
  for (std::size_t cut : {std::size_t{1}, std::size_t{200}, whole.size() - 20}) {
    UserJournal::remove(path);
    {
      RecordHandle file(path, O_RDWR | O_CREAT);
      ASSERT_TRUE(file.writeAt(0, whole.data(), whole.size() - cut));
    }
    EXPECT_EQ(storedBalance(0), startBalance) << cut;
    EXPECT_FALSE(UserJournal::exists(path)) << cut;
    EXPECT_TRUE(folder_.bytes("Book.Bin").empty()) << cut;
  }
}

} // namespace
