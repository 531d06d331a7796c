#include <gtest/gtest.h>

#include "host/storage/messages/MessageBaseFolder.h"
#include "testkit/TempFolder.h"

namespace {

// A base file with one area and one message in it, made and closed before the test opens it.
void makeBase(const TempFolder &folder) {
  SqliteMessageBase base;
  ASSERT_TRUE(base.open(MessageBaseFolder::path(folder.path()))) << base.lastError();
  MessageArea area;
  area.number = 3;
  area.name = "General";
  ASSERT_TRUE(base.writeArea(area));
  StoredMessage message;
  message.from = "Anna Koivu";
  message.to = "All";
  message.subject = "Hello";
  message.text = "First line\r";
  ASSERT_EQ(base.post(3, message), 1);
}

TEST(OpenOnUseTest, OpensTheFileAtTheFirstUseAndThenWorksAsTheBase) {
  TempFolder folder;
  makeBase(folder);
  std::string error;
  std::unique_ptr<SqliteMessageBase> base = MessageBaseFolder::openOnUse(folder.path(), error);
  ASSERT_NE(base, nullptr) << error;
  // Nothing is opened yet: an SQLite connection in WAL mode would have made the -wal file.
  EXPECT_FALSE(base->isOpen());
  EXPECT_FALSE(base->inPosts());
  EXPECT_FALSE(folder.exists(std::string(SqliteMessageBase::fileName) + "-wal"));

  EXPECT_EQ(base->highestArea(), 3);
  EXPECT_TRUE(base->isOpen());
  EXPECT_TRUE(folder.exists(std::string(SqliteMessageBase::fileName) + "-wal"));
  StoredMessage read;
  ASSERT_TRUE(base->readMessage(3, 1, read));
  EXPECT_EQ(read.from, "Anna Koivu");
  ASSERT_TRUE(base->beginPosts());
  EXPECT_TRUE(base->inPosts());
  StoredMessage reply = read;
  reply.subject = "Re: Hello";
  EXPECT_EQ(base->post(3, reply), 2);
  EXPECT_TRUE(base->endPosts(true));
  EXPECT_EQ(base->messageCount(3), 2);
}

TEST(OpenOnUseTest, AFolderWithoutABaseHasNone) {
  TempFolder folder;
  std::string error;
  EXPECT_EQ(MessageBaseFolder::openOnUse(folder.path(), error), nullptr);
  EXPECT_NE(error.find("no message base"), std::string::npos) << error;
  EXPECT_FALSE(folder.exists(SqliteMessageBase::fileName));
  EXPECT_EQ(MessageBaseFolder::openOnUse(folder.file("missing"), error), nullptr);
  EXPECT_NE(error.find("no such folder"), std::string::npos) << error;
}

TEST(OpenOnUseTest, AFileThatIsNoBaseAnswersAsABaseWithNoAreas) {
  TempFolder folder;
  folder.write(SqliteMessageBase::fileName, std::string(4096, 'x'));
  std::string error;
  std::unique_ptr<SqliteMessageBase> base = MessageBaseFolder::openOnUse(folder.path(), error);
  ASSERT_NE(base, nullptr) << error;
  EXPECT_EQ(base->highestArea(), 0);
  EXPECT_FALSE(base->isOpen());
  EXPECT_NE(base->lastError().find("not a usable message base"), std::string::npos)
      << base->lastError();
  // It is tried once; after that the base is one that is not open.
  MessageArea area;
  EXPECT_FALSE(base->readArea(1, area));
  EXPECT_TRUE(base->areas().empty());
  StoredMessage message;
  EXPECT_EQ(base->post(1, message), -1);
  EXPECT_FALSE(base->beginPosts());
  EXPECT_FALSE(base->inPosts());
  EXPECT_EQ(base->lastRead(1, 0), 0);
  EXPECT_NE(base->lastError().find("not open"), std::string::npos) << base->lastError();
  // The file is left as it was.
  EXPECT_EQ(folder.read(SqliteMessageBase::fileName), std::string(4096, 'x'));
}

} // namespace
