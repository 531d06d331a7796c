#include "host/storage/users/BbsUserStore.h"

#include <gtest/gtest.h>

#include "common/LittleEndian.h"
#include "host/services/Session.h"
#include "host/terminal/ScriptedTerminal.h"
#include "testkit/TempFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

constexpr int kbyteBalanceOffset = 0x386;

std::uint16_t kbyteBalance(const uint8_t *record) {
  return LittleEndian::loadUInt16(record + kbyteBalanceOffset);
}

std::uint16_t level(const uint8_t *record) {
  return UserLayout::securityLevel.get(record);
}

// Another node, in a process of its own: gives Anna 30 kbytes and level 50 through its own store.
void otherNodeChangesAnna(const std::string &folder) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BbsUserStore node{BbsFolder(folder)};
    uint8_t record[userRecordSize];
    bool done = node.read(0, record);
    LittleEndian::storeUInt16(record + kbyteBalanceOffset, kbyteBalance(record) + 30);
    UserLayout::securityLevel.set(record, 50);
    _exit(done && node.write(0, record) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A user base with Anna (record 0): 100 kbytes in the bank, level 20.
void addAnna(const std::string &folder) {
  BbsUser user;
  user.setName("Anna Koivu");
  user.setLevel(20);
  LittleEndian::storeUInt16(user.data() + kbyteBalanceOffset, 100);
  ASSERT_EQ(UserBase(BbsFolder(folder)).add(user), 0);
}

uint8_t *storedAnna(const std::string &folder, uint8_t *record) {
  EXPECT_TRUE(BbsUserStore(BbsFolder(folder)).read(0, record));
  return record;
}

TEST(BbsUserStoreTest, AppendReadFindCount) {
  TempFolder folder;
  BbsUserStore store{BbsFolder(folder.path())};
  BbsUser user;
  user.setName("Anna Koivu");
  EXPECT_EQ(store.count(), 0);
  ASSERT_TRUE(store.write(0, user.data()));
  EXPECT_FALSE(store.write(1, user.data())) << "the name is taken";
  EXPECT_FALSE(store.write(3, user.data())) << "no record 3";
  EXPECT_EQ(store.count(), 1);
  EXPECT_EQ(store.find("ANNA koivu"), 0);
  uint8_t record[userRecordSize];
  ASSERT_TRUE(store.read(0, record));
  EXPECT_EQ(LittleEndian::loadText(record + 4, 36), "Anna Koivu");
  EXPECT_FALSE(store.read(1, record));
}

TEST(BbsUserStoreTest, WritesOfARecordReadBeforeKeepOtherNodesChanges) {
  TempFolder folder;
  BbsFolder bbs(folder.path());
  BbsUser user;
  user.setName("Anna Koivu");
  LittleEndian::storeUInt16(user.data() + kbyteBalanceOffset, 100);
  UserBase(bbs).add(user);

  BbsUserStore node1(bbs), node2(bbs);
  uint8_t mine[userRecordSize], theirs[userRecordSize];
  ASSERT_TRUE(node1.read(0, mine));
  ASSERT_TRUE(node2.read(0, theirs));
  LittleEndian::storeUInt16(theirs + kbyteBalanceOffset, 130); // node 2 transfers 30 kbytes to her
  ASSERT_TRUE(node2.write(0, theirs));
  LittleEndian::storeUInt16(mine + kbyteBalanceOffset, 110); // node 1 deposits 10, then 5 more
  ASSERT_TRUE(node1.write(0, mine));
  LittleEndian::storeUInt16(mine + kbyteBalanceOffset, 115);
  ASSERT_TRUE(node1.write(0, mine));

  uint8_t back[userRecordSize];
  ASSERT_TRUE(BbsUserStore(bbs).read(0, back));
  EXPECT_EQ(kbyteBalance(back), 145);
}

TEST(BbsUserStoreTest, AnOlderCopyWrittenBackAfterAReReadKeepsWhatAnotherProcessStored) {
  TempFolder folder;
  addAnna(folder.path());
  BbsUserStore node1{BbsFolder(folder.path())};
  uint8_t older[userRecordSize], newer[userRecordSize];
  ASSERT_TRUE(node1.read(0, older));
  otherNodeChangesAnna(folder.path());
  // Node 1 reads Anna again into another buffer, then writes its older copy back with 10
  // kbytes more: only those 10 kbytes are its change.
  ASSERT_TRUE(node1.read(0, newer));
  EXPECT_EQ(kbyteBalance(newer), 130);
  LittleEndian::storeUInt16(older + kbyteBalanceOffset, kbyteBalance(older) + 10);
  ASSERT_TRUE(node1.write(0, older));
  uint8_t back[userRecordSize];
  EXPECT_EQ(kbyteBalance(storedAnna(folder.path(), back)), 140);
  EXPECT_EQ(level(back), 50);
  // The newer copy, written back with a change of its own, adds just that.
  LittleEndian::storeUInt16(newer + kbyteBalanceOffset, kbyteBalance(newer) - 5);
  ASSERT_TRUE(node1.write(0, newer));
  EXPECT_EQ(kbyteBalance(storedAnna(folder.path(), back)), 135);
  EXPECT_EQ(level(back), 50);
}

// The caller's own record in a session: the host holds it in the session's buffer while the
// plug-in reads it again (HostReadUser) into a buffer of its own.
TEST(BbsUserStoreTest, TheCallersOwnRecordReReadMidCallLosesNoChange) {
  struct Case {
    const char *what;
    // What the plug-in does after the other node's change; the live record is the session's.
    std::function<void(Session &, uint8_t *buffer)> plugin;
    std::uint16_t kbytes; // stored at the end
  };
  const Case cases[] = {
      {"re-read, then a change of the live record",
       [](Session &session, uint8_t *buffer) {
         ASSERT_EQ(session.readUser(buffer, 0), 1);
         uint8_t *live = session.userRecord.data();
         LittleEndian::storeUInt16(live + kbyteBalanceOffset, kbyteBalance(live) + 5);
       },
       135},
      {"a change written from the re-read buffer",
       [](Session &session, uint8_t *buffer) {
         ASSERT_EQ(session.readUser(buffer, 0), 1);
         LittleEndian::storeUInt16(buffer + kbyteBalanceOffset, kbyteBalance(buffer) + 7);
         ASSERT_EQ(session.writeUser(buffer), 1);
         // The live record took it over; saving it again adds nothing twice.
         EXPECT_EQ(kbyteBalance(session.userRecord.data()), 137);
         session.userChanged();
       },
       137},
      {"the live record itself read again",
       [](Session &session, uint8_t *) {
         ASSERT_EQ(session.readUser(session.userRecord.data(), 0), 1);
         uint8_t *live = session.userRecord.data();
         LittleEndian::storeUInt16(live + kbyteBalanceOffset, kbyteBalance(live) + 1);
       },
       131},
  };
  for (const Case &c : cases) {
    TempFolder folder;
    addAnna(folder.path());
    BbsUserStore store{BbsFolder(folder.path())};
    ScriptedTerminal terminal("");
    ManualClock clock;
    Palette palette;
    Session session(terminal, store, clock, palette, CharacterSet::Utf8);
    ASSERT_TRUE(store.read(0, session.userRecord.data())); // as tvxhost run does
    session.userNumber = 0;
    otherNodeChangesAnna(folder.path());
    uint8_t buffer[userRecordSize];
    c.plugin(session, buffer);
    ASSERT_TRUE(store.write(0, session.userRecord.data())) << c.what; // the save at the end
    uint8_t back[userRecordSize];
    EXPECT_EQ(kbyteBalance(storedAnna(folder.path(), back)), c.kbytes) << c.what;
    EXPECT_EQ(level(back), 50) << c.what;
  }
}

} // namespace
