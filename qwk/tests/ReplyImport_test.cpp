/*
 * Uploads reply packets built in memory, runs ReplyImport::run and compares the posts that reach
 * the fake message base, the report on the screen and the host's log. The import first checks the
 * packet's id, then goes through the replies in file order, posting, skipping or stopping. Posts
 * made before a stop remain. Output, posts and log lines pile up in the fixture, so tests that
 * import more than once clear what they compare again.
 */
#include "qwk/ReplyImport.h"

#include "qwk/PacketHeader.h"
#include "qwk/ReplyHeader.h"
#include "qwk/tests/DoorFixture.h"
#include "qwk/tests/ReplyPacket.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Split after \x03 because the E of Enter is a hex digit and would otherwise join the escape;
// other texts here are split for the same reason.
const std::string pressEnter = "\n\x07Press [\x03"
                               "Enter\x07] to continue.\t";
const std::string unpacking = "\n\n\x07Unpacking reply packet...\n\n";

class ReplyImportTest : public DoorFixture {
protected:
  void SetUp() override {
    johnDoeWithWorkFolder();
    base.addArea(1, "General");
  }
  // The file name is the packet id with .MSG, in the work folder that SetUp made.
  void upload(const std::string &bytes) { folder.write("BBS/QWK_WORK/TALVDEMO.MSG", bytes); }
  // The import, with the caller pressing Enter at the pause that ends it (the host waits for it
  // at the tab of the text).
  void import() {
    host.setKeys("\r");
    ReplyImport::run(door);
    EXPECT_FALSE(host.hungUp());
  }
};

TEST_F(ReplyImportTest, PostsARepliesWithTheirTextsAndReportsEach) {
  Reply second;
  second.to = "J.R. SMITH";
  second.subject = "  Spaced  ";
  // The 200 blanks after the last line end reach into further blocks; they are padding and must
  // not show up in the post.
  second.body = "Line one\xE3Line two\xE3" + std::string(200, ' ');
  // The id is written in small letters here and still matches TALVDEMO.
  upload(replyFile("talvdemo", {Reply(), second}));
  import();
  ASSERT_EQ(base.posts.size(), 2u);
  EXPECT_EQ(base.posts[0].from, "John Doe");
  EXPECT_EQ(base.posts[0].to, "All");
  EXPECT_EQ(base.posts[0].subject, "Greetings");
  EXPECT_EQ(base.posts[0].text, "Hello\nWorld\n");
  EXPECT_EQ(base.posts[0].area, 1);
  EXPECT_EQ(base.posts[0].isPrivate, 0);
  // Names arrive in capitals and are turned to mixed case before posting; the subject loses its
  // outer blanks but keeps its case.
  EXPECT_EQ(base.posts[1].to, "J.R. Smith");
  EXPECT_EQ(base.posts[1].subject, "Spaced");
  EXPECT_EQ(base.posts[1].text, "Line one\nLine two\n");
  EXPECT_EQ(host.output(), unpacking + "\x06Msg #\x03" + "1  \x06 : \x07To '\x03" +
                               "All\x07' (Area \x03General\x07)\n" + "\x06Msg #\x03" +
                               "2  \x06 : \x07To '\x03J.R. Smith\x07' (Area \x03General\x07)\n" +
                               pressEnter);
  ASSERT_EQ(host.logLines.size(), 2u);
  EXPECT_EQ(host.logLines[1].first, 0);
  EXPECT_EQ(host.logLines[1].second, "QWK: Msg to 'J.R. Smith' in area 1");
}

TEST_F(ReplyImportTest, AnotherSenderIsReplacedByTheCaller) {
  Reply forged;
  forged.from = "THE SYSOP";
  upload(replyFile("TALVDEMO", {forged}));
  import();
  ASSERT_EQ(base.posts.size(), 1u);
  EXPECT_EQ(base.posts[0].from, "John Doe");
}

TEST_F(ReplyImportTest, SkipsUnknownAreasAreasWithoutWriteAccessAndControlMessages) {
  // The area exists but refuses writing, so it gets a message of its own, unlike areas 0 and 77,
  // which are not in the base.
  base.addArea(3, "Read Only").writable = false;
  Reply zero, unknown, readOnly, control, good;
  zero.area = 0;
  unknown.area = 77;
  readOnly.area = 3;
  control.to = "talvenix";
  control.subject = "CONFIG"; // a control message the door does not know
  upload(replyFile("TALVDEMO", {zero, unknown, readOnly, control, good}));
  import();
  ASSERT_EQ(base.posts.size(), 1u);
  // Every line says Msg #1 because the number moves on only after a post, and the first four
  // replies are skipped.
  EXPECT_EQ(host.output(),
            unpacking + "\x06Msg #\x03" + "1  \x06 : \x01Unknown area 0!\n" + "\x06Msg #\x03" +
                "1  \x06 : \x01Unknown area 77!\n" + "\x06Msg #\x03" +
                "1  \x06 : \x01No write access in area 3 (Read Only) !\n" + "\x06Msg #\x03" +
                "1  \x06 : \x01" + "Control message (not supported yet)\n" + "\x06Msg #\x03" +
                "1  \x06 : \x07To '\x03" + "All\x07' (Area \x03General\x07)\n" + pressEnter);
  // Two lines for the unknown areas and one for the post: the refused area and the control message
  // appear on the screen but not in the log.
  ASSERT_EQ(host.logLines.size(), 3u);
  EXPECT_EQ(host.logLines[0].second, "QWK: Unknown area 0 in reply packet");
  EXPECT_EQ(host.logLines[1].second, "QWK: Unknown area 77 in reply packet");
  EXPECT_EQ(host.logLines[0].first, 0);
}

TEST_F(ReplyImportTest, PrivateFlagFollowsTheAreaKindAndTheStatus) {
  // The area kind goes before the status: kind 1 makes a post private even with a blank status,
  // kind 2 makes it public even with '*', and kind 0 follows the status, where '*' and '+' both
  // mean private.
  struct {
    uint8_t kind;
    char status;
    int16_t isPrivate;
  } cases[] = {{1, ' ', 1}, {0, '*', 1}, {0, '+', 1}, {0, ' ', 0}, {2, '*', 0}};
  for (auto &c : cases) {
    base.areas[1].kind = c.kind;
    Reply reply;
    reply.status = c.status;
    upload(replyFile("TALVDEMO", {reply}));
    base.posts.clear();
    host.clearOutput();
    host.logLines.clear();
    import();
    ASSERT_EQ(base.posts.size(), 1u);
    EXPECT_EQ(base.posts[0].isPrivate, c.isPrivate) << int(c.kind) << c.status;
    bool shown = host.output().find("General\x07) (\x02PVT\x07)\n") != std::string::npos;
    EXPECT_EQ(shown, c.isPrivate == 1);
    EXPECT_EQ(host.logLines[0].second,
              c.isPrivate ? "QWK: Msg to 'All' in area 1 (PVT)" : "QWK: Msg to 'All' in area 1");
  }
}

TEST_F(ReplyImportTest, ABlockCountOutOfRangeEndsTheImportQuietly) {
  // The count includes the header, so 1 would be a reply without text; 0 and 258 lie outside the
  // range as well. The good reply behind it is not reached, since a wrong count leaves no way to
  // find the next header.
  for (int blocks : {1, 0, 258}) {
    Reply empty;
    empty.blocks = blocks;
    upload(replyFile("TALVDEMO", {Reply(), empty, Reply()}));
    base.posts.clear();
    host.clearOutput();
    import();
    EXPECT_EQ(base.posts.size(), 1u) << blocks;
    EXPECT_EQ(host.output().substr(host.output().size() - pressEnter.size()), pressEnter);
  }
}

TEST_F(ReplyImportTest, AScrambledHeaderEndsTheImportAndKeepsEarlierPosts) {
  std::string file = replyFile("TALVDEMO", {Reply(), Reply(), Reply()});
  // The id takes one block and each reply two, so the third header starts at block offset 5. Byte
  // 18 is the colon between hours and minutes, and a header without it counts as scrambled.
  file[128 * 5 + 18] = '.'; // the third header's time
  upload(file);
  import();
  EXPECT_EQ(base.posts.size(), 2u);
  EXPECT_NE(host.output().find("\x01"
                               "Bad reply packet!\n" +
                               pressEnter),
            std::string::npos);
  ASSERT_EQ(host.logLines.size(), 3u);
  // The two posts before it have already logged a line each; the scrambled packet is logged with
  // level 1 instead of 0.
  EXPECT_EQ(host.logLines[2].first, 1);
  EXPECT_EQ(host.logLines[2].second, "QWK: Bad (scrambled) reply packet");
}

TEST_F(ReplyImportTest, AWrongOrMissingPacketIsRefused) {
  upload(replyFile("OTHERBBS", {Reply()}));
  import();
  EXPECT_TRUE(base.posts.empty());
  EXPECT_EQ(host.output(), unpacking + "\x01Invalid mail packet!\n\n\x07Press [\x03"
                                       "Enter\x07] to continue.\t");
  ASSERT_EQ(host.logLines.size(), 1u);
  EXPECT_EQ(host.logLines[0].second, "QWK: Invalid mail packet uploaded");

  // Four bytes are less than one block, and even a matching start of the id does not make the
  // packet valid.
  upload("TALV");
  host.clearOutput();
  import();
  EXPECT_NE(host.output().find("Invalid mail packet!"), std::string::npos);

  // A missing file has its own message, so the caller can tell a failed upload from a wrong
  // packet.
  std::filesystem::remove(folder.path("BBS/QWK_WORK/TALVDEMO.MSG"));
  host.clearOutput();
  import();
  EXPECT_EQ(host.output(), unpacking + "\x01Mail packet not found!\n\n\x07Press [\x03"
                                       "Enter\x07] to continue.\t");
}

TEST_F(ReplyImportTest, AFailedPostIsReportedNotCounted) {
  base.postResult = -1;
  upload(replyFile("TALVDEMO", {Reply()}));
  import();
  EXPECT_NE(host.output().find("\x01"
                               "Could not post the message to 'All' in area 1!\n"),
            std::string::npos);
  // The usual line for a posted message must not appear beside the error.
  EXPECT_EQ(host.output().find("\x07To '"), std::string::npos);
  ASSERT_EQ(host.logLines.size(), 1u);
  EXPECT_EQ(host.logLines[0].second, "QWK: Could not post msg to 'All' in area 1");
}

TEST(ReplyHeader, NameCaseAndDecimalFields) {
  // A letter after a blank or a dot becomes a capital, one after an apostrophe or hyphen does not:
  // O'NEIL gives O'neil, J.R. keeps both.
  struct {
    const char *in, *out;
  } names[] = {{"JOHN O'NEIL", "John O'neil"},
               {"J.R. SMITH", "J.R. Smith"},
               {"ALL", "All"},
               {"mary-ann lee", "Mary-ann Lee"},
               {"", ""}};
  for (auto &n : names)
    EXPECT_STREQ(ReplyHeader::nameCase(n.in).text(), n.out);
  // Leading blanks are passed over and the first character that is no digit ends the number, so
  // "12x" gives 12. A field of blanks gives 0.
  EXPECT_EQ(ReplyHeader::decimal("  12x   ", 6), 12);
  EXPECT_EQ(ReplyHeader::decimal("3     ", 6), 3);
  EXPECT_EQ(ReplyHeader::decimal("      ", 6), 0);
  // The width limits the reading, because header fields stand side by side without an end mark;
  // the seventh digit belongs to the next field.
  EXPECT_EQ(ReplyHeader::decimal("1234567", 6), 123456);
}

// The reference number at offset 108 becomes the post's reply-to when the area holds a message
// of that number; anything else posts without one.
TEST_F(ReplyImportTest, TheReferenceNumberBecomesTheReplyTo) {
  FakeArea &general = base.areas[1];
  general.messages = {FakeMessageBase::message(1), FakeMessageBase::message(2),
                      FakeMessageBase::message(70000)};
  // "   1" gives 1, as leading blanks are skipped, while "x1" has no digit at its start and gives
  // 0. 70001 and 12345678 are numbers that the area does not hold, so the reply is posted without
  // a link.
  struct Case {
    std::string reference;
    int32_t replyTo;
  } cases[] = {{"2", 2}, {"70000   ", 70000}, {"", 0},   {"70001", 0},
               {"0", 0}, {"   1", 1},         {"x1", 0}, {"12345678", 0}};
  std::vector<Reply> replies;
  for (const Case &c : cases) {
    Reply reply;
    reply.reference = c.reference;
    replies.push_back(reply);
  }
  upload(replyFile("TALVDEMO", replies));
  import();
  // Posts keep the order of the replies in the file, which lets the loop below pair them with the
  // cases by index.
  ASSERT_EQ(base.posts.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(base.posts[i].replyTo, cases[i].replyTo) << "'" << cases[i].reference << "'";
}

// With QWKE the head lines of a reply give the long values, which are posted whole; without it
// the lines are text like any other.
TEST_F(ReplyImportTest, LongValuesOfTheHeadLinesArePostedWithQwke) {
  std::string to = "Bartholomew Fitzgerald-Montgomery Junior";
  std::string subject = "Re: A subject of sixty characters that goes well beyond 25 chxxx";
  Reply reply;
  // The header fields hold what fits in 25 characters, so the whole values exist only in the head
  // lines of the body.
  reply.to = to.substr(0, 25);
  reply.subject = subject.substr(0, 25);
  // The empty line parts the head lines from the text. With QWKE it goes away together with them,
  // and the post starts at "My reply."
  reply.body = "To: " + to + "\xE3Subject: " + subject + "\xE3\xE3My reply.\xE3";
  for (bool qwke : {false, true}) {
    door.settings.setQwke(qwke);
    base.posts.clear();
    upload(replyFile("TALVDEMO", {reply}));
    import();
    ASSERT_EQ(base.posts.size(), 1u);
    if (qwke) {
      // Name case is applied to the long value as well, hence the small m after the hyphen; the
      // subject below is taken as it is.
      EXPECT_EQ(base.posts[0].to, "Bartholomew Fitzgerald-montgomery Junior");
      EXPECT_EQ(base.posts[0].subject, subject);
      EXPECT_EQ(base.posts[0].text, "My reply.\n");
    } else {
      EXPECT_EQ(base.posts[0].to, "Bartholomew Fitzgerald-mo");
      EXPECT_EQ(base.posts[0].subject, subject.substr(0, 25));
      // rfind with position 0 matches at the start only, so this checks that the post begins with
      // the head lines.
      EXPECT_EQ(base.posts[0].text.rfind("To: " + to + "\nSubject: ", 0), 0u);
    }
  }
}

} // namespace
