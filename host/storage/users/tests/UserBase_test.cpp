/*
 * Drives the user base through its public calls in a temporary BBS folder and then reads the three
 * files as raw bytes, so that a fault shared by its reading and writing code would still show. The
 * early tests cover numbering, names, lookups and refusals with one process. The later ones change
 * a record behind the back of a reader: first by patching the extension file, then through a
 * second copy of the record, and at last from two processes at once, where a lost update shows as
 * a total that is too small.
 */
#include "host/storage/users/UserBase.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/LittleEndian.h"
#include "host/storage/users/PasswordHash.h"
#include "testkit/TempFolder.h"

namespace {

// Sizes and offsets are written out here as numbers, so a mistaken change of the layout in the
// code under test makes these tests fail instead of moving along with it.
constexpr int extensionSize = 711;
constexpr int timeBalanceOffset = 0x384;
constexpr int extensionTimeBalanceOffset = 0x89;

BbsUser makeUser(const std::string &name, std::uint16_t level) {
  BbsUser user;
  user.setName(name);
  user.setLevel(level);
  return user;
}

std::uint32_t read32(const std::vector<unsigned char> &bytes, size_t at) {
  return LittleEndian::loadUInt32(bytes.data() + at);
}

std::string textAt(const std::vector<unsigned char> &bytes, size_t at) {
  return LittleEndian::loadText(bytes.data() + at, 36);
}

bool contains(const std::vector<unsigned char> &haystack, const std::string &needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

std::uint16_t timeBalance(const BbsUser &user) {
  return LittleEndian::loadUInt16(user.data() + timeBalanceOffset);
}

// Sets the field in memory only; it reaches the files with the next add, write or save.
void setTimeBalance(BbsUser &user, std::uint16_t minutes) {
  LittleEndian::storeUInt16(user.data() + timeBalanceOffset, minutes);
}

// Each test gets a fixture of its own and so starts in a new folder without user files. bbs is
// built from folder's path, so folder must stay declared before it.
class UserBaseTest : public ::testing::Test {
protected:
  TempFolder folder;
  BbsFolder bbs{folder.path()};
};

TEST_F(UserBaseTest, AddedUsersKeepTheThreeFilesInStep) {
  UserBase users(bbs);
  EXPECT_EQ(users.count(), 0);
  ASSERT_EQ(users.add(makeUser("Sysop", 255)), 0);
  ASSERT_EQ(users.add(makeUser("Anna Koivu", 20)), 1);
  EXPECT_EQ(users.count(), 2);

  std::vector<unsigned char> userFile = folder.bytes("Users.Tvx");
  std::vector<unsigned char> extension = folder.bytes("UsersTx.Bbs");
  std::vector<unsigned char> index = folder.bytes("UsersIdx.Bbs");
  // An index record is 8 bytes, so Anna, who is record 1, has her checksum at offset 8.
  ASSERT_EQ(userFile.size(), 2u * 1331);
  ASSERT_EQ(extension.size(), 2u * extensionSize);
  ASSERT_EQ(index.size(), 2u * 8);
  EXPECT_EQ(textAt(userFile, 1331 + 4), "Anna Koivu");
  EXPECT_EQ(textAt(extension, 0), "Sysop");
  EXPECT_EQ(textAt(extension, extensionSize), "Anna Koivu");
  // The complement of the CRC-32 of the upper-case name.
  EXPECT_EQ(read32(index, 0), 0x821b6f06u);
  EXPECT_EQ(read32(index, 8), 0xc6654073u);
}

TEST_F(UserBaseTest, RenameRewritesIndexAndExtensionOfTheSameNumber) {
  UserBase users(bbs);
  users.add(makeUser("Sysop", 255));
  users.add(makeUser("Somebody", 20));
  BbsUser user;
  ASSERT_TRUE(users.read(1, user));
  user.setName("Anna Koivu");
  ASSERT_TRUE(users.write(1, user));
  EXPECT_EQ(read32(folder.bytes("UsersIdx.Bbs"), 8), 0xc6654073u);
  EXPECT_EQ(textAt(folder.bytes("UsersTx.Bbs"), extensionSize), "Anna Koivu");
  // The old checksum was overwritten in place, so the old name must no longer lead to record 1.
  EXPECT_EQ(users.find("SOMEBODY"), -1);
  EXPECT_EQ(users.find("anna koivu"), 1);
}

TEST_F(UserBaseTest, FindIgnoresCaseAndSkipsDeletedUsers) {
  UserBase users(bbs);
  users.add(makeUser("Sysop", 255));
  users.add(makeUser("Anna Koivu", 20));
  BbsUser gone = makeUser("Olli Tammi", 20);
  gone.setDeleted(true);
  users.add(gone);
  // A deleted user keeps the record but is not found by name. The start of a name is no match
  // either, and the empty name finds nobody.
  struct Case {
    const char *name;
    int number;
  } cases[] = {{"sysop", 0},       {"ANNA KOIVU", 1}, {"Anna Koivu", 1},
               {"Olli Tammi", -1}, {"Anna", -1},      {"", -1}};
  for (const Case &c : cases)
    EXPECT_EQ(users.find(c.name), c.number) << c.name;
}

TEST_F(UserBaseTest, FindWorksWhenTheIndexIsMissing) {
  UserBase users(bbs);
  users.add(makeUser("Sysop", 255));
  users.add(makeUser("Anna Koivu", 20));
  std::filesystem::remove(folder.file("UsersIdx.Bbs"));
  // With no index to narrow the search, the answer has to come from the names in the user file.
  EXPECT_EQ(users.find("anna koivu"), 1);
}

TEST_F(UserBaseTest, AddRefusesTakenAndBadNames) {
  UserBase users(bbs);
  ASSERT_EQ(users.add(makeUser("Sysop", 255)), 0);
  EXPECT_EQ(users.add(makeUser("SYSOP", 10)), UserBase::errorNameTaken);
  // The bad names are an empty one and ones with an escape, a line break, a tab and the delete
  // byte 0x7F, which lies above the printable ASCII range.
  for (const char *bad : {"", "Evil\x1b[2JName", "Two\r\nLines", "Tab\tName", "Del\x7f"})
    EXPECT_EQ(users.add(makeUser(bad, 10)), UserBase::errorBadName) << bad;
  // Bytes from 0x80 up are letters here, not control bytes. The number 1 also shows that the
  // refused names before it used up no record.
  EXPECT_EQ(users.add(makeUser("J\x94rgen \x8E", 10)), 1) << "CP437 letters are fine";
  EXPECT_EQ(users.count(), 2);
}

TEST_F(UserBaseTest, ReadAndWriteOutsideTheFileFail) {
  UserBase users(bbs);
  BbsUser user;
  EXPECT_FALSE(users.read(0, user));
  users.add(makeUser("Sysop", 255));
  EXPECT_FALSE(users.read(1, user));
  EXPECT_EQ(users.lastError(), UserBase::errorNoSuchRecord);
  EXPECT_FALSE(users.write(5, user));
  EXPECT_FALSE(users.read(-1, user));
  // The refused write to record 5 must not have stretched the file: a longer file would raise the
  // count.
  EXPECT_EQ(users.count(), 1);
}

TEST_F(UserBaseTest, PasswordsAreStoredOnlyAsHashes) {
  UserBase users(bbs);
  BbsUser user = makeUser("Anna Koivu", 20);
  user.setPasswordHash(PasswordHash::make("kettle-99"));
  ASSERT_EQ(users.add(user), 0);
  // Searches the whole of each file, not just the password field, so a copy of the plain text in a
  // mirrored field would be caught too.
  for (const char *name : {"Users.Tvx", "UsersTx.Bbs", "UsersIdx.Bbs"})
    EXPECT_FALSE(contains(folder.bytes(name), "kettle-99")) << name;
  BbsUser back;
  ASSERT_TRUE(users.read(0, back));
  EXPECT_EQ(back.passwordHash().rfind("$y$", 0), 0u);
  EXPECT_TRUE(PasswordHash::verify("kettle-99", back.passwordHash()));
  EXPECT_FALSE(PasswordHash::verify("Kettle-99", back.passwordHash()));
}

TEST_F(UserBaseTest, BankFieldsAreMirroredAndTheExtensionFileWinsOnRead) {
  UserBase users(bbs);
  BbsUser user = makeUser("Anna Koivu", 20);
  setTimeBalance(user, 1234);
  user.data()[0x2E3] = 0x5A; // areas 2, 4, 5, 7 selected
  ASSERT_EQ(users.add(user), 0);
  // The add alone must have carried both fields into the extension file; no read or second write
  // comes in between.
  std::vector<unsigned char> extension = folder.bytes("UsersTx.Bbs");
  EXPECT_EQ(LittleEndian::loadUInt16(extension.data() + extensionTimeBalanceOffset), 1234);
  EXPECT_EQ(extension[176], 0x5A);

  // HoraUtil clears the account in UsersTx.Bbs; the next read shows it.
  {
    std::fstream file(folder.file("UsersTx.Bbs"), std::ios::in | std::ios::out | std::ios::binary);
    // The balance is a 16-bit value, and 1234 is 0x04D2 with both bytes set, so two zero bytes are
    // needed to clear it. Users.Tvx still holds 1234, which makes a read of 0 proof that the
    // extension file was used.
    file.seekp(extensionTimeBalanceOffset);
    file.put(0).put(0);
  }
  BbsUser back;
  ASSERT_TRUE(users.read(0, back));
  EXPECT_EQ(timeBalance(back), 0);
}

TEST_F(UserBaseTest, SaveKeepsWhatAnotherNodeWroteMeanwhile) {
  UserBase users(bbs);
  BbsUser user = makeUser("Anna Koivu", 20);
  setTimeBalance(user, 100);
  user.setLocation("Oulu");
  ASSERT_EQ(users.add(user), 0);

  BbsUser asRead;
  ASSERT_TRUE(users.read(0, asRead)); // the caller logs on at node 1
  // Node 2 transfers 30 minutes to her and the sysop fixes her location.
  BbsUser other;
  ASSERT_TRUE(users.read(0, other));
  setTimeBalance(other, 130);
  other.setLocation("Kemi");
  ASSERT_TRUE(users.write(0, other));
  // At node 1 she deposits 10 minutes and calls once more.
  BbsUser changed = asRead;
  setTimeBalance(changed, 110);
  changed.setCalls(asRead.calls() + 1);

  BbsUser stored;
  ASSERT_TRUE(users.save(0, asRead, changed, &stored));
  BbsUser back;
  ASSERT_TRUE(users.read(0, back));
  // The caller can go on with the stored record without reading it again, since it equals what is
  // on disk.
  EXPECT_EQ(back, stored);
  // The session's difference of 110 - 100 = 10 is added to the 130 on disk. Copying the session's
  // value would give 110 and lose the transfer. The location was not changed in the session, so
  // the one on disk stays.
  EXPECT_EQ(timeBalance(back), 140);
  EXPECT_EQ(back.location(), "Kemi");
  EXPECT_EQ(back.calls(), 1u);
  EXPECT_EQ(
      LittleEndian::loadUInt16(folder.bytes("UsersTx.Bbs").data() + extensionTimeBalanceOffset),
      140);
}

// Runs body in a child process; returns its exit code.
template <typename Body> pid_t spawn(Body body) {
  pid_t child = fork();
  if (child == 0) {
    int code = body();
    // Ends the child at once. If it returned instead, it would run on through the rest of the test
    // as a second copy, and its fixture would clean up the folder that the parent still uses.
    _exit(code);
  }
  return child;
}

int waitFor(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  // 99 stands for a child that did not exit normally; it differs from the worker's own codes 1 to
  // 5, which tell the step that failed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(UserBaseTest, TwoProcessesWritingAtOnceLoseNothing) {
  {
    UserBase users(bbs);
    users.add(makeUser("Sysop", 255));
    users.add(makeUser("Anna Koivu", 20));
  }
  constexpr int rounds = 60;
  // Each process adds users of its own, counts the log-ons of its own user
  // and deposits into the sysop's account, all at the same time.
  auto worker = [&](int own, const char *prefix) {
    // own and prefix are captured by value because they are parameters of worker, which has
    // returned by the time spawn runs this body.
    return [&, own, prefix]() {
      UserBase users(bbs);
      for (int i = 0; i < rounds; ++i) {
        if (users.add(makeUser(prefix + std::to_string(i), 10)) < 0)
          return 1;
        BbsUser mine;
        if (!users.read(own, mine))
          return 2;
        BbsUser changed = mine;
        changed.setCalls(mine.calls() + 1);
        // The other process may have written the same record since the read above. save() merges
        // the difference under the lock, where a plain write would put back the older values.
        if (!users.save(own, mine, changed))
          return 3;
        BbsUser sysop;
        if (!users.read(0, sysop))
          return 4;
        BbsUser richer = sysop;
        setTimeBalance(richer, static_cast<std::uint16_t>(timeBalance(sysop) + 1));
        if (!users.save(0, sysop, richer))
          return 5;
      }
      return 0;
    };
  };
  // The first process counts its calls in record 0, which is also the account both deposit into,
  // so its two kinds of change compete with the other's deposits in one record.
  pid_t first = spawn(worker(0, "First "));
  pid_t second = spawn(worker(1, "Second "));
  ASSERT_EQ(waitFor(first), 0);
  ASSERT_EQ(waitFor(second), 0);

  UserBase users(bbs);
  ASSERT_EQ(users.count(), 2 + 2 * rounds);
  BbsUser sysop, anna;
  ASSERT_TRUE(users.read(0, sysop));
  ASSERT_TRUE(users.read(1, anna));
  EXPECT_EQ(sysop.calls(), static_cast<std::uint32_t>(rounds));
  EXPECT_EQ(anna.calls(), static_cast<std::uint32_t>(rounds));
  // Both processes add 1 in each of 60 rounds, which makes 120; one lost update would leave less.
  EXPECT_EQ(timeBalance(sysop), 2 * rounds);
  std::vector<unsigned char> index = folder.bytes("UsersIdx.Bbs");
  std::vector<unsigned char> extension = folder.bytes("UsersTx.Bbs");
  ASSERT_EQ(index.size(), static_cast<size_t>(users.count()) * 8);
  for (int i = 0; i < rounds; ++i)
    for (const char *prefix : {"First ", "Second "}) {
      std::string name = prefix + std::to_string(i);
      // The order in which the new users were added is open, so each number is looked up. Records
      // 0 and 1 were there before, hence at least 2.
      int number = users.find(name);
      ASSERT_GE(number, 2) << name;
      EXPECT_EQ(read32(index, static_cast<size_t>(number) * 8), UserBase::indexChecksum(name));
      EXPECT_EQ(textAt(extension, static_cast<size_t>(number) * extensionSize), name);
    }
}

} // namespace
