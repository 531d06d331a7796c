/*
 * Runs BbsUserStore against real files in a test folder. One test follows a single user through
 * append, lookup and reading; the other lets two stores change the same record in turn, and both
 * changes must survive.
 */
#include "host/bbs/BbsUserStore.h"

#include <gtest/gtest.h>

#include "host/bbs/RecordBytes.h"
#include "host/bbs/tests/TestFolder.h"

namespace {

constexpr int kbyteBalanceOffset = 0x386;

std::uint16_t kbyteBalance(const uint8_t *record) {
  return RecordBytes::get16(record + kbyteBalanceOffset);
}

TEST(BbsUserStoreTest, AppendReadFindCount) {
  TestFolder folder;
  BbsUserStore store{BbsFolder(folder.path())};
  BbsUser user;
  user.setName("Anna Koivu");
  EXPECT_EQ(store.count(), 0);
  ASSERT_TRUE(store.write(0, user.data()));
  // Record 1 equals the count, so this is an append and the name check refuses it. Record 3 is
  // past the end and was not read before, so it fails as a plain write.
  EXPECT_FALSE(store.write(1, user.data())) << "the name is taken";
  EXPECT_FALSE(store.write(3, user.data())) << "no record 3";
  EXPECT_EQ(store.count(), 1);
  EXPECT_EQ(store.find("ANNA koivu"), 0);
  uint8_t record[userRecordSize];
  ASSERT_TRUE(store.read(0, record));
  EXPECT_EQ(RecordBytes::getText(record + 4, 36), "Anna Koivu");
  EXPECT_FALSE(store.read(1, record));
}

TEST(BbsUserStoreTest, WritesOfARecordReadBeforeKeepOtherNodesChanges) {
  TestFolder folder;
  BbsFolder bbs(folder.path());
  BbsUser user;
  user.setName("Anna Koivu");
  RecordBytes::put16(user.data() + kbyteBalanceOffset, 100);
  UserBase(bbs).add(user);

  // Each store remembers its own reads, so two of them behave like two nodes.
  BbsUserStore node1(bbs), node2(bbs);
  uint8_t mine[userRecordSize], theirs[userRecordSize];
  ASSERT_TRUE(node1.read(0, mine));
  ASSERT_TRUE(node2.read(0, theirs));
  RecordBytes::put16(theirs + kbyteBalanceOffset, 130); // node 2 transfers 30 kbytes to her
  ASSERT_TRUE(node2.write(0, theirs));
  RecordBytes::put16(mine + kbyteBalanceOffset, 110); // node 1 deposits 10, then 5 more
  ASSERT_TRUE(node1.write(0, mine));
  RecordBytes::put16(mine + kbyteBalanceOffset, 115);
  ASSERT_TRUE(node1.write(0, mine));

  uint8_t back[userRecordSize];
  ASSERT_TRUE(BbsUserStore(bbs).read(0, back));
  // Node 1 first adds 110 - 100 to 130, giving 140, then 115 - 110, giving 145. Measured from the
  // first read again, the second write would give 155.
  EXPECT_EQ(kbyteBalance(back), 145);
}

} // namespace
