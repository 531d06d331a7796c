// Reading and writing other users' records: the caller's own through the current-user record,
// everyone else's through the host.
#include <gtest/gtest.h>

#include <array>

#include "BankFixture.h"
#include "bank/horavex/BankSession.h"
#include "common/LittleEndian.h"

namespace {

using UserRecords = BankFixture;

TEST_F(UserRecords, OwnRecordIsTheCurrentUserRecord) {
  host_.userNumber = 1;
  host_.users.resize(3);
  // The host's copy of record 1 gets another name, so a read that went through the host would
  // differ from the current-user record below.
  LittleEndian::storeText(host_.users[1].data() + 4, 36, "Stale Copy");
  host_.publish();
  BankSession session("C:\\TX\\HORAVEX.SO");
  std::array<std::uint8_t, 1331> buffer{};
  ASSERT_TRUE(session.readUserRecord(1, buffer.data()));
  EXPECT_EQ(buffer, host_.userRecord);
  // AccountFields changes the bytes of the buffer in place; nothing reaches the host before
  // writeUserRecord.
  AccountFields(buffer.data()).setTimeBalance(77);
  ASSERT_TRUE(session.writeUserRecord(1, buffer.data()));
  EXPECT_EQ(account().timeBalance(), 77);
  // The host's copy keeps its 0, which shows that the write went to the current-user record only.
  EXPECT_EQ(AccountView(host_.users[1].data()).timeBalance(), 0);
}

TEST_F(UserRecords, OtherRecordsGoThroughTheHost) {
  // The caller is user 0 here, so record 2 belongs to someone else.
  host_.userNumber = 0;
  host_.users.resize(3);
  LittleEndian::storeText(host_.users[2].data() + 4, 36, "Carl Dahl");
  AccountFields(host_.users[2].data()).setKbyteBalance(5);
  host_.publish();
  BankSession session("C:\\TX\\HORAVEX.SO");
  std::array<std::uint8_t, 1331> buffer{};
  ASSERT_TRUE(session.readUserRecord(2, buffer.data()));
  EXPECT_EQ(AccountView(buffer.data()).kbyteBalance(), 5);
  AccountFields(buffer.data()).setKbyteBalance(35);
  ASSERT_TRUE(session.writeUserRecord(2, buffer.data()));
  EXPECT_EQ(AccountView(host_.users[2].data()).kbyteBalance(), 35);
  // The caller's own account must not take over the other user's balance.
  EXPECT_EQ(account().kbyteBalance(), 0);
  // Three users give records 0 to 2; reading number 7 answers false.
  EXPECT_FALSE(session.readUserRecord(7, buffer.data()));
}

} // namespace
