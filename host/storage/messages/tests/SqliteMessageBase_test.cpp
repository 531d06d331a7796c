/*
 * Runs the SQLite message base against real files in a temporary folder. Most tests use a fixture
 * with an open base and the areas 1 and 5, post messages into it and read them back by number or
 * by a walk from a number. Others open the same file through a second connection, or from several
 * processes at once, to check that nodes see each other's messages and do not get the same number.
 * The return values for missing areas, missing messages and unusable files are checked too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "host/storage/messages/SqliteMessageBase.h"
#include "testkit/TempFolder.h"

namespace {

MessageArea makeArea(int number, const std::string &name) {
  MessageArea area;
  area.number = number;
  area.name = name;
  return area;
}

// Area, number and id stay 0 here because post() fills them in. The date and time are fixed, so
// tests can compare them after reading back.
StoredMessage makeMessage(const std::string &from, const std::string &to, const std::string &text) {
  StoredMessage message;
  message.from = from;
  message.to = to;
  message.subject = "Hello";
  message.text = text;
  message.year = 1994;
  message.month = 3;
  message.day = 5;
  message.hour = 14;
  message.minute = 5;
  return message;
}

// Gives each test a new base file with two areas whose numbers leave a gap, so areas 2 and 3 can
// stand for ones that do not exist. The folder is declared before the base: members are destroyed
// in reverse order, so the base goes before the folder that holds its file.
class SqliteMessageBaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp() keeps the test body from running, so no test works on a base that
    // did not open.
    ASSERT_TRUE(base.open(folder.file(SqliteMessageBase::fileName))) << base.lastError();
    ASSERT_TRUE(base.writeArea(makeArea(1, "General")));
    ASSERT_TRUE(base.writeArea(makeArea(5, "Sysop")));
  }
  TempFolder folder;
  SqliteMessageBase base;
};

TEST_F(SqliteMessageBaseTest, AreasAreListedByNumberAndReplacedWhole) {
  EXPECT_EQ(base.highestArea(), 5);
  // Built from a new area, not from the stored one, so the comparison below also shows that
  // nothing of the old record is left.
  MessageArea changed = makeArea(1, "Chat");
  changed.kind = MessageArea::kindPublicOnly;
  changed.writeAccess = {20, 0x80000000u};
  changed.qwkName = "CHAT";
  ASSERT_TRUE(base.writeArea(changed));
  std::vector<MessageArea> areas = base.areas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0], changed);
  EXPECT_EQ(areas[1].name, "Sysop");
  MessageArea read;
  EXPECT_FALSE(base.readArea(2, read));
  // Numbers just outside the accepted range, at both ends, are refused.
  EXPECT_FALSE(base.writeArea(makeArea(0, "Zero")));
  EXPECT_FALSE(base.writeArea(makeArea(1001, "Too high")));
}

TEST_F(SqliteMessageBaseTest, NumbersRunFromOneInEachArea) {
  StoredMessage a = makeMessage("Sysop", "All", "one");
  StoredMessage b = makeMessage("Sysop", "All", "two");
  StoredMessage c = makeMessage("Sysop", "All", "three");
  EXPECT_EQ(base.post(1, a), 1);
  EXPECT_EQ(base.post(1, b), 2);
  EXPECT_EQ(base.post(5, c), 1);
  // post() takes the message by reference and writes the number it gave and the area back into it.
  EXPECT_EQ(a.id, 1);
  EXPECT_EQ(b.area, 1);
  EXPECT_EQ(base.highestMessage(1), 2);
  EXPECT_EQ(base.messageCount(1), 2);
  EXPECT_EQ(base.highestMessage(5), 1);
  // An area that does not exist answers 0, the same as an empty one; only posting tells them
  // apart, with -1.
  EXPECT_EQ(base.highestMessage(3), 0);
  EXPECT_EQ(base.messageCount(3), 0);

  StoredMessage lost = makeMessage("Sysop", "All", "nowhere");
  EXPECT_EQ(base.post(3, lost), -1);
  EXPECT_FALSE(base.lastError().empty());
  EXPECT_EQ(base.messageCount(3), 0);
}

TEST_F(SqliteMessageBaseTest, FindsForwardAndBackwardFromANumber) {
  for (int i = 0; i < 3; ++i) {
    StoredMessage message = makeMessage("Sysop", "All", "text " + std::to_string(i + 1));
    base.post(1, message);
  }
  StoredMessage found;
  // The start number is included in both directions: with messages 1 to 3, forward from 2 finds 2,
  // forward from 4 finds none, and backward from 9 falls to 3.
  struct Case {
    std::int32_t from;
    MessageBase::Direction direction;
    std::int32_t expected; // 0: none
  } cases[] = {
      {0, MessageBase::Direction::forward, 1},  {2, MessageBase::Direction::forward, 2},
      {3, MessageBase::Direction::forward, 3},  {4, MessageBase::Direction::forward, 0},
      {9, MessageBase::Direction::backward, 3}, {1, MessageBase::Direction::backward, 1},
      {0, MessageBase::Direction::backward, 0},
  };
  for (const Case &c : cases) {
    bool ok = base.findMessage(1, c.from, c.direction, found);
    EXPECT_EQ(ok, c.expected != 0) << c.from;
    if (ok) {
      EXPECT_EQ(found.number, c.expected);
      EXPECT_EQ(found.text, "text " + std::to_string(c.expected));
    }
  }
  // The text reader after a find gets the same message; a changed attribute is seen at once.
  ASSERT_TRUE(base.findMessage(1, 2, MessageBase::Direction::forward, found));
  // Changes the message that was just found, so an answer kept from that find would still show the
  // old attributes.
  ASSERT_TRUE(base.setAttributes(1, 2, StoredMessage::attributeReceived));
  StoredMessage again;
  ASSERT_TRUE(base.readMessage(1, 2, again));
  EXPECT_EQ(again.attributes, StoredMessage::attributeReceived);
  EXPECT_EQ(again.text, "text 2");
  ASSERT_TRUE(base.readMessage(1, 3, again));
  EXPECT_EQ(again.text, "text 3");
}

TEST_F(SqliteMessageBaseTest, KeepsEveryFieldAndBytesOfTheTexts) {
  // The texts hold quotes and SQL, which must stay plain data, and bytes such as 0x8E that are not
  // valid UTF-8 here, which must come back without recoding.
  StoredMessage message = makeMessage("J\x8Ervi", "O'Brien\"; DROP TABLE messages; --",
                                      "line 1\r\nline 2\rline 3\n\xE3\x01end");
  message.subject = "Re: %s %d ?1";
  message.attributes = StoredMessage::attributePrivate;
  message.replyTo = 70000;
  message.year = 2155;
  ASSERT_EQ(base.post(5, message), 1);
  StoredMessage back;
  ASSERT_TRUE(base.readMessage(5, 1, back));
  EXPECT_EQ(back.from, "J\x8Ervi");
  EXPECT_EQ(back.to, "O'Brien\"; DROP TABLE messages; --");
  EXPECT_EQ(back.subject, "Re: %s %d ?1");
  // Only the line ends differ from what was posted: CR LF and the lone CR have both become LF.
  EXPECT_EQ(back.text, "line 1\nline 2\nline 3\n\xE3\x01end");
  EXPECT_TRUE(back.isPrivate());
  EXPECT_EQ(back.replyTo, 70000);
  EXPECT_EQ(back.year, 2155);
  EXPECT_EQ(back.day, 5);
  EXPECT_EQ(back.hour, 14);
  EXPECT_EQ(base.messageCount(5), 1);

  ASSERT_TRUE(
      base.setAttributes(5, 1, StoredMessage::attributePrivate | StoredMessage::attributeReceived));
  ASSERT_TRUE(base.readMessage(5, 1, back));
  EXPECT_EQ(back.attributes, 3u);
  // Area 5 holds only message 1, so there is nothing to change and the call reports false.
  EXPECT_FALSE(base.setAttributes(5, 2, 0));
}

TEST_F(SqliteMessageBaseTest, LastReadPointersByAreaAndUser) {
  // A pair of area and user with no pointer yet reads as 0, which lies below the first message
  // number.
  EXPECT_EQ(base.lastRead(1, 3), 0);
  ASSERT_TRUE(base.setLastRead(1, 3, 17));
  ASSERT_TRUE(base.setLastRead(1, 4, 2));
  ASSERT_TRUE(base.setLastRead(5, 3, 9));
  ASSERT_TRUE(base.setLastRead(1, 3, 12)); // moving back is allowed: the caller asked for it
  EXPECT_EQ(base.lastRead(1, 3), 12);
  EXPECT_EQ(base.lastRead(1, 4), 2);
  EXPECT_EQ(base.lastRead(5, 3), 9);
  EXPECT_EQ(base.lastRead(5, 4), 0);
}

TEST_F(SqliteMessageBaseTest, SurvivesReopening) {
  StoredMessage message = makeMessage("Sysop", "All", "kept");
  base.post(1, message);
  base.setLastRead(1, 0, 1);
  // The fixture's base is still open, so this second connection can only find what has reached the
  // shared file.
  SqliteMessageBase again;
  ASSERT_TRUE(again.open(folder.file(SqliteMessageBase::fileName)));
  EXPECT_EQ(again.highestMessage(1), 1);
  EXPECT_EQ(again.lastRead(1, 0), 1);
  EXPECT_EQ(again.areas().size(), 2u);
}

// A reader walking an area sees what another node posts meanwhile.
TEST_F(SqliteMessageBaseTest, AWalkSeesMessagesPostedByAnotherNode) {
  for (int i = 0; i < 3; ++i) {
    StoredMessage message = makeMessage("Sysop", "All", "early");
    base.post(1, message);
  }
  StoredMessage found;
  ASSERT_TRUE(base.findMessage(1, 1, MessageBase::Direction::forward, found));
  SqliteMessageBase other;
  ASSERT_TRUE(other.open(folder.file(SqliteMessageBase::fileName)));
  StoredMessage late = makeMessage("Anna", "All", "late");
  // The other connection continues the numbering of the file, not a count of its own, so it gets 4
  // after the three early messages.
  ASSERT_EQ(other.post(1, late), 4);
  std::vector<std::string> texts;
  // Starts at 2 because message 1 was found above. Each step asks from one past the last number
  // found, since asking from that number again would return the same message.
  for (std::int32_t from = 2; base.findMessage(1, from, MessageBase::Direction::forward, found);
       from = found.number + 1)
    texts.push_back(found.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"early", "early", "late"}));
  EXPECT_EQ(base.highestMessage(1), 4);
}

TEST(SqliteMessageBase, RefusesAFileThatIsNoMessageBase) {
  TempFolder folder;
  // The temporary stream is closed at the end of this statement, so all 4096 bytes are in the file
  // before open() looks at it.
  std::ofstream(folder.file("junk.db")) << std::string(4096, 'x');
  SqliteMessageBase base;
  EXPECT_FALSE(base.open(folder.file("junk.db")));
  EXPECT_FALSE(base.lastError().empty());
  EXPECT_FALSE(base.isOpen());
  MessageArea area;
  EXPECT_FALSE(base.readArea(1, area));
  StoredMessage message;
  EXPECT_EQ(base.post(1, message), -1);
  EXPECT_FALSE(base.open(folder.file("missing/folder/x.db")));
}

// Several nodes post into one area at the same time: every message is stored once, under a
// number of its own.
TEST(SqliteMessageBase, NodesPostingAtOnceGetDistinctNumbers) {
  TempFolder folder;
  std::string path = folder.file(SqliteMessageBase::fileName);
  {
    // This base is closed by the end of its block, before the forks: an SQLite connection must not
    // be carried into a child process.
    SqliteMessageBase base;
    ASSERT_TRUE(base.open(path));
    ASSERT_TRUE(base.writeArea(makeArea(1, "General")));
  }
  constexpr int nodes = 4;
  constexpr int perNode = 50;
  std::vector<pid_t> children;
  for (int node = 0; node < nodes; ++node) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Opened after the fork, so each child has a connection of its own, as separate nodes do.
      SqliteMessageBase base;
      int failures = base.open(path) ? 0 : 1;
      for (int i = 0; i < perNode; ++i) {
        StoredMessage message = makeMessage("Node " + std::to_string(node), "All",
                                            std::to_string(node) + ":" + std::to_string(i));
        if (base.post(1, message) < 0)
          ++failures;
      }
      // The exit status is how a child reports its failures, as its test results would not reach
      // the parent. _exit() skips the cleanup that belongs to the parent, such as the destructor
      // of the temporary folder.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status to trust, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  SqliteMessageBase base;
  ASSERT_TRUE(base.open(path));
  // 4 nodes with 50 posts make 200. A count and a highest number that are both 200 mean the
  // numbers run from 1 without gaps.
  EXPECT_EQ(base.messageCount(1), nodes * perNode);
  EXPECT_EQ(base.highestMessage(1), nodes * perNode);
  // Each text, such as 2:17, names its node and post, so 200 different texts show that no message
  // was lost or stored twice.
  std::set<std::string> texts;
  StoredMessage message;
  for (std::int32_t n = 1; base.findMessage(1, n, MessageBase::Direction::forward, message);
       n = message.number + 1)
    texts.insert(message.text);
  EXPECT_EQ(texts.size(), static_cast<size_t>(nodes * perNode));
}

} // namespace
