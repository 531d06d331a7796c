// The message services through the real loader, over a message base in the test folder.
#include "testkit/host/ScriptedHost.h"

#include "host/storage/messages/SqliteMessageBase.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace {

class Messages : public ScriptedHost {
protected:
  void SetUp() override {
    ScriptedHost::SetUp();
    ASSERT_TRUE(base.open(folder + "/Messages.db")) << base.lastError();
    MessageArea general;
    general.number = 1;
    general.name = "General";
    general.readAccess.minimumLevel = 10;
    general.writeAccess.minimumLevel = 10;
    general.sysopAccess.minimumLevel = 200;
    ASSERT_TRUE(base.writeArea(general));
    MessageArea sysops = general;
    sysops.number = 2;
    sysops.name = "Sysops";
    sysops.readAccess.minimumLevel = 100;
    ASSERT_TRUE(base.writeArea(sysops));
    post("Sysop", "All", "Welcome", "First post", false);
    post("Sysop", "Juha", "Secret", "not for Ann", true);
    post("Juha", "Ann Lee", "Re", "for Ann", true);
  }

  void post(const char *from, const char *to, const char *subject, const char *text,
            bool isPrivate) {
    StoredMessage message;
    message.from = from;
    message.to = to;
    message.subject = subject;
    message.text = text;
    message.attributes = isPrivate ? StoredMessage::attributePrivate : 0;
    message.year = 1994, message.month = 3, message.day = 5;
    ASSERT_GT(base.post(1, message), 0) << base.lastError();
  }

  // A session of Ann Lee with the keys over the message base.
  Session &startOverBase(const std::string &keys) {
    Session &s = start(keys);
    s.messages = &base;
    return s;
  }

  // What the probe sent when it ran with the word in a session without keys over the base;
  // a probe that does not load fails the test.
  std::string probeOverBase(const std::string &word) {
    startOverBase("");
    ModuleRun outcome = run({word});
    EXPECT_TRUE(outcome.loaded) << outcome.error;
    return captured();
  }

  SqliteMessageBase base;
};

TEST_F(Messages, AreasMessagesPostsAndLastReadPointers) {
  // Ann Lee (level 20) reads General but not Sysops, and of the private messages only her own.
  EXPECT_EQ(probeOverBase("messages"), "areas=2\n"
                                       "area 1 General read 1\n"
                                       "area 2 Sysops read 0\n"
                                       "count=3 highest=3\n"
                                       "#1 Sysop->All [First post]\n"
                                       "#3 Juha->Ann Lee [for Ann]\n"
                                       "posted=4\n"
                                       "refused=-1\n"
                                       "lastread=3\n");
  StoredMessage posted;
  ASSERT_TRUE(base.readMessage(1, 4, posted));
  EXPECT_EQ(posted.from, "Ann Lee");
  EXPECT_EQ(posted.subject, "Hi");
  EXPECT_EQ(posted.text, "Hello\nthere\n");
  EXPECT_FALSE(posted.isPrivate());
}

// HostSetReplyTo gives the next post its reply-to (and only that post); HostMessageField gives
// the values that the record's fields cut, whole.
TEST_F(Messages, ReplyToAndWholeFieldsOfAPost) {
  EXPECT_EQ(probeOverBase("long-fields"),
            "posted=4,5\n"
            "#4 replyto=1 record-to=Bartholomew Fitzgerald-Montgomery J\n"
            " 0:7:Ann Lee\n"
            " 1:50:Bartholomew Fitzgerald-Montgomery Junior the Third\n"
            " 2:59:A subject of sixty characters, well beyond what fits in 25.\n"
            " cut=11\n"
            "#5 replyto=0 record-to=All\n"
            " 0:7:Ann Lee\n"
            " 1:3:All\n"
            " 2:5:Short\n"
            " cut=3\n");
  StoredMessage posted;
  ASSERT_TRUE(base.readMessage(1, 4, posted));
  EXPECT_EQ(posted.replyTo, 1);
  EXPECT_EQ(posted.to, "Bartholomew Fitzgerald-Montgomery Junior the Third");
  ASSERT_TRUE(base.readMessage(1, 5, posted));
  EXPECT_EQ(posted.replyTo, 0);
}

TEST_F(Messages, WithoutAMessageBaseThereIsNothingToRead) {
  start("");
  run({"messages"});
  EXPECT_EQ(captured(), "areas=0\ncount=0 highest=0\nposted=-1\nrefused=-1\nlastread=0\n");
}

TEST_F(Messages, HostFunctionsForAreaSelectionBatchFilesAndTransfers) {
  std::ofstream(folder + "/_TEST.BAT", std::ios::binary) << "@echo off\r\nC:\r\ncd \\\r\n";
  std::ofstream(folder + "/_OUT.BAT", std::ios::binary) << "@echo off\r\ncd ..\\..\\..\r\n"
                                                        << "pkzip -a X.ZIP /etc/passwd\r\n";
  startOverBase("1\r\r");
  ModuleRun outcome = run({"functions"});
  ASSERT_TRUE(outcome.loaded) << outcome.error;
  // Only General (1) is readable for Ann Lee, so only its bit changes.
  EXPECT_EQ(captured(), "all 10\nnone 00\npicked 10\nbatch=0\noutside=-1\nsend=-1\n");
  EXPECT_GE(session->userChangedCount(), 3);
  EXPECT_NE(terminal->written().find("[x]    1  General"), std::string::npos);
  std::ifstream zip(folder + "/X.ZIP");
  EXPECT_FALSE(zip.good());
}

#ifdef TVX_HAVE_TRANSFER
TEST_F(Messages, DownloadsWithTheLocalProtocolWriteTheTransferLog) {
  std::string record(670, '\0');
  record.replace(0, 10, "Local copy");
  record[50] = 'L';
  record[51] = 0x02; // offered
  record[52] = 'L';
  std::ofstream(folder + "/PROTOCOL.TVX", std::ios::binary) << record;
  // Transfers reach only a work folder below the BBS folder.
  ASSERT_EQ(mkdir((folder + "/QWK_WORK").c_str(), 0755), 0);
  std::ofstream(folder + "/QWK_WORK/X.QWK", std::ios::binary) << "packet";
  ASSERT_EQ(mkdir((folder + "/Out").c_str(), 0755), 0);
  Session &s = start("");
  s.transferFolder = folder + "/Out";
  run({"function", "32", "/F=C:\\QWK_WORK\\X.QWK /N /K=L /L=C:\\QWK_WORK\\X.LOG"});
  EXPECT_EQ(captured(), "result=0\n");
  std::ifstream copied(folder + "/Out/X.QWK");
  std::string text;
  std::getline(copied, text);
  EXPECT_EQ(text, "packet");
  std::ifstream log(folder + "/QWK_WORK/X.LOG");
  std::getline(log, text);
  EXPECT_EQ(text.substr(0, 1), "D");

  start("");
  run({"function", "32", "/F=C:\\QWK_WORK\\NONE.QWK /K=L /L=C:\\QWK_WORK\\Y.LOG"});
  EXPECT_EQ(captured(), "result=-1\n");
}
#endif

} // namespace

namespace {

int storedCount(const std::string &path) {
  SqliteMessageBase other; // another node's view of the base
  return other.open(path) ? other.messageCount(1) : -1;
}

// Posts in a row are one transaction: another node sees none of them until the session waits
// for the caller, then all; a post that fails takes none of the others with it.
TEST_F(Messages, PostsInARowAreStoredTogetherBeforeTheNextKeyWait) {
  Session &s = startOverBase("x");
  for (int i = 0; i < 3; ++i) {
    s.setMessageText("reply");
    EXPECT_EQ(s.postMessage("Ann Lee", "All", "Re", 1, 0), 4 + i);
  }
  s.setMessageText("reply");
  EXPECT_EQ(s.postMessage("Ann Lee", "All", "Re", 9, 0), -1); // no area 9
  EXPECT_EQ(storedCount(folder + "/Messages.db"), 3) << "nothing is stored before the wait";
  std::string log;
  std::ifstream(folder + "/Tvxhost.Log") >> log;
  EXPECT_TRUE(log.empty()) << "the batch's log lines go with it";
  EXPECT_EQ(s.waitKey("X"), 'X');
  EXPECT_EQ(storedCount(folder + "/Messages.db"), 6);
  EXPECT_EQ(logLines().size(), 1u); // the refused post
  StoredMessage last;
  ASSERT_TRUE(base.readMessage(1, 6, last));
  EXPECT_EQ(last.text, "reply");
}

// The duplicate check a reply import asks for before every reply keeps the posts in one batch,
// and still finds a reply posted earlier in the same batch.
TEST_F(Messages, TheDuplicateCheckBeforeEachPostKeepsThePostsTogether) {
  Session &s = startOverBase("x");
  const struct {
    const char *text;
    int16_t posted;
  } posts[] = {{"first", 4}, {"second", 5}, {"first", HostCall::postDuplicate}};
  for (const auto &post : posts) {
    EXPECT_EQ(s.runFunction(HostCall::functionSkipDuplicatePost, ""), 0);
    s.setMessageText(post.text);
    EXPECT_EQ(s.postMessage("Ann Lee", "All", "Re", 1, 0), post.posted) << post.text;
  }
  EXPECT_EQ(storedCount(folder + "/Messages.db"), 3) << "nothing is stored before the wait";
  EXPECT_EQ(s.waitKey("X"), 'X');
  EXPECT_EQ(storedCount(folder + "/Messages.db"), 5);
}

// A plug-in that returns has its posts stored; one ended by a hang-up in the middle of its posts
// leaves the base as it was, and a later post starts afresh.
// A connection that is gone from the start: output finds it out after a few lines.
class GoneTerminal : public ScriptedTerminal {
public:
  GoneTerminal() : ScriptedTerminal("") {}
  bool hasHungUp() override { return true; }
};

TEST_F(Messages, AHangUpInTheMiddleOfPostsLeavesTheBaseAsItWas) {
  start("");
  session.reset();
  terminal = std::make_unique<GoneTerminal>();
  session = std::make_unique<Session>(*terminal, users, clock, palette, CharacterSet::Utf8);
  users.read(1, session->userRecord.data());
  session->userNumber = 1;
  session->bbsDirectory = folder;
  session->logPath = folder + "/Tvxhost.Log";
  session->messages = &base;
  ModuleRun outcome = run({"posts"});
  ASSERT_TRUE(outcome.loaded) << outcome.error;
  EXPECT_EQ(outcome.end, SessionEnd::HangUp);
  // Output to a caller who is gone ends the plug-in; its two posts were not stored.
  EXPECT_EQ(storedCount(folder + "/Messages.db"), 3);
  std::vector<std::string> log = logLines();
  EXPECT_EQ(std::count(log.begin(), log.end(), "> probe: posted"), 1);

  Session &s = startOverBase("x");
  s.setMessageText("again");
  EXPECT_EQ(s.postMessage("Ann Lee", "All", "Re", 1, 0), 4);
  s.waitKey("X");
  EXPECT_EQ(storedCount(folder + "/Messages.db"), 4);
}

} // namespace
