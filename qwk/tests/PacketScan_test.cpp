/*
 * Drives PacketScan::run over a fake message base and compares the files left in the work folder,
 * the table sent to the host and the list of last-read positions. A test adds areas, selects some
 * of them, may set last-read numbers, and starts the scan; the packet is then read back block by
 * block. The scan gathers its last-read list during run, and applyLastRead hands that list to the
 * message base in a later step. Host capture, user record and settings live as long as the
 * fixture, so a second run in one test starts from what the first left there.
 */
#include "qwk/PacketScan.h"

#include "qwk/MbfNumber.h"
#include "qwk/tests/FakeMessageBase.h"
#include "qwk/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const std::string work = "C:\\BBS\\QWK_WORK\\";
const std::string tableHead = std::string("\n\x0c\n\x07") +
                              "\x03  Message Area                        Total   New   To You\n" +
                              "\x07" + std::string(60, '\xC4') + "\n";

// A step of the spinner; the scan then asks the host to send what it has (HostPutChar(-1)),
// which leaves no byte in the capture: flushes counts those requests.
std::string spinner(char c) {
  return std::string("\x08") + c;
}

int flushes = 0;
HostCall::PutCharFunction *hostPutChar = nullptr;
// Stands in front of the host's own function: it counts the negative characters and passes every
// call on, so the captured output stays the same.
void countingPutChar(int16_t character) {
  if (character < 0)
    ++flushes;
  hostPutChar(character);
}

// The name is cut or filled to 35 columns and the total takes at least 5. The star at the end is
// the place the spinner turns in: each later step begins with a backspace that moves onto it.
std::string areaLine(const std::string &name, int total) {
  char line[80];
  std::snprintf(line, sizeof line, "\x05%-35.35s  \x06%5d  \x01*", name.c_str(), total);
  return line;
}

// Members are built in the order they are declared, so host must stay above base and settings,
// which are given a reference to it and a pointer into its user record.
class PacketScanTest : public ::testing::Test {
protected:
  TestFolder folder;
  TestHost host;
  FakeMessageBase base{host};
  DoorSettings settings{host.userRecord.data()};
  PacketScan scan;

  void SetUp() override {
    std::filesystem::create_directories(folder.path("BBS/QWK_WORK"));
    // The caller's name sits at offset 4 of the user record. The scan compares it with the To of a
    // message to find personal and readable private mail.
    std::strcpy(reinterpret_cast<char *>(host.userRecord.data() + 4), "John Doe");
    settings.applyDefaults();
    flushes = 0;
    // The old entry has to be fetched before the install; the other way round countingPutChar
    // would call itself without end.
    hostPutChar = HostCall::entry<HostCall::PutChar>(tvxHostCallTable);
    HostCall::install<HostCall::PutChar>(tvxHostCallTable, &countingPutChar);
  }
  bool run() { return scan.run(work.c_str(), settings, 7, false); }
  std::string messages() { return folder.read("BBS/QWK_WORK/MESSAGES.DAT"); }
  // Blocks count from 1, as in the index files: block 1 holds the producer text and block 2 the
  // first message header.
  std::string block(int number) { return messages().substr((number - 1) * 128, 128); }
};

// Encodes through the scan's own function, so the index tests check which blocks are pointed to,
// not how the number is stored.
std::string indexRecord(uint32_t block) {
  uint8_t record[5];
  PacketScan::indexRecord(block, record);
  return std::string(reinterpret_cast<char *>(record), 5);
}

TEST_F(PacketScanTest, WritesBlocksIndexesAndTheTableOfCounts) {
  FakeArea &general = base.addArea(1, "General");
  // Layout that follows: message 1 has its header in block 2 and text in 3; message 2 has its
  // header in 4 and 200 characters in 5 and 6; message 3 is empty and is only a header in 7.
  general.messages = {FakeMessageBase::message(1), FakeMessageBase::message(2),
                      FakeMessageBase::message(3)};
  general.messages[1].to = "JOHN DOE";
  general.messages[1].text = std::string(200, 'b');
  general.messages[2].text = "";
  FakeArea &quiet = base.addArea(2, "Quiet");
  quiet.messages = {FakeMessageBase::message(5)};
  // The one message in Quiet has number 5, so a pointer of 5 leaves nothing new there, though its
  // table line still appears with a total of 1.
  base.lastRead[2] = 5;
  base.addArea(3, "Not selected").messages = {FakeMessageBase::message(1)};
  base.addArea(4, "No read access").readable = false;
  base.areas[4].messages = {FakeMessageBase::message(1)};
  for (int area : {1, 2, 4})
    base.select(area);

  ASSERT_TRUE(run());
  // The last backspace of a line wipes the spinner before the counts. The To You count is coloured
  // \x01 when it is above zero; Quiet, where nothing was read, gets no colour code between its two
  // zeros.
  EXPECT_EQ(host.output(), tableHead + areaLine("General", 3) + spinner('|') + spinner('/') +
                               spinner('-') + "\x08\x07    3  \x01    1\n" + areaLine("Quiet", 1) +
                               "\x08\x07    0      0\n");
  EXPECT_EQ(flushes, 3); // each step of the spinner is sent at once

  std::string file = messages();
  ASSERT_EQ(file.size(), 128u * 7); // producer, 2 + 3 + 1 blocks
  EXPECT_EQ(file.substr(0, 128), std::string(PacketScan::producerText) +
                                     std::string(128 - std::strlen(PacketScan::producerText), ' '));
  EXPECT_EQ(block(2).substr(0, 8), " 1      ");
  EXPECT_EQ(block(2).substr(116, 6), "2     ");
  EXPECT_EQ(block(3), "Text 1\xE3" + std::string(121, ' '));
  EXPECT_EQ(block(4).substr(21, 8), "JOHN DOE");
  EXPECT_EQ(block(4).substr(116, 6), "3     ");
  EXPECT_EQ(block(4)[125], 2); // running number in the packet
  // The block count includes the header, so an empty body gives 1, not 0.
  EXPECT_EQ(block(7).substr(116, 6), "1     ");
  EXPECT_EQ(block(7)[123], 1);
  EXPECT_EQ(block(7)[125], 3);

  // Index records point at header blocks, in packet order. Message 2 is addressed to the caller
  // and so stands in PERSONAL.NDX as well.
  EXPECT_EQ(folder.read("BBS/QWK_WORK/001.NDX"), indexRecord(2) + indexRecord(4) + indexRecord(7));
  EXPECT_EQ(folder.read("BBS/QWK_WORK/PERSONAL.NDX"), indexRecord(4));
  // An area that gives no message gets no index file and no entry in the last-read list.
  EXPECT_FALSE(folder.exists("BBS/QWK_WORK/002.NDX"));
  EXPECT_EQ(scan.messageCount(), 3);
  ASSERT_EQ(scan.lastReadList().size(), 1u);
  EXPECT_EQ(scan.lastReadList()[0].area, 1);
  // The list keeps the message's id, 1003, not its number 3.
  EXPECT_EQ(scan.lastReadList()[0].id, 1003);
}

TEST_F(PacketScanTest, PrivateMessagesToOthersAreLeftOutUnlessTheCallerIsSysop) {
  FakeArea &mail = base.addArea(1, "Mail");
  mail.messages = {FakeMessageBase::message(1), FakeMessageBase::message(2)};
  for (auto &m : mail.messages) {
    m.attributes = 1;
    m.to = "Someone Else";
  }
  base.select(1);
  FakeArea &mine = base.addArea(2, "Mine");
  mine.messages = {FakeMessageBase::message(1)};
  // Attribute value 1 gives the private status '*', and 3 adds received, which gives '+'. The To
  // differs from the caller's name only in case and still matches.
  mine.messages[0].attributes = 3;
  mine.messages[0].to = "john doe";
  base.select(2);

  ASSERT_TRUE(run());
  EXPECT_EQ(scan.messageCount(), 1);
  ASSERT_EQ(scan.lastReadList().size(), 1u);
  EXPECT_EQ(scan.lastReadList()[0].area, 2);
  EXPECT_EQ(block(2)[0], '+');
  // The spinner turned twice although both messages were left out: it counts messages read, not
  // messages taken. Nor does Mail enter the last-read list checked above.
  EXPECT_NE(host.output().find(areaLine("Mail", 2) + spinner('|') + spinner('/') +
                               "\x08\x07    0  \x07    0\n"),
            std::string::npos);

  // Sysop rights belong to the area. The second run starts its count and files afresh, so the
  // result is 2 + 1 = 3 and not 4.
  base.areas[1].sysop = true;
  host.clearOutput();
  ASSERT_TRUE(run());
  EXPECT_EQ(scan.messageCount(), 3);
  EXPECT_EQ(block(2)[0], '*');
}

TEST_F(PacketScanTest, TakesAtMostTheCallersMaximumFromAnArea) {
  FakeArea &busy = base.addArea(9, "Busy");
  for (int n = 1; n <= 250; ++n)
    busy.messages.push_back(FakeMessageBase::message(n));
  base.lastRead[9] = 0;
  base.select(9);
  ASSERT_EQ(settings.maximumMessages(), 100);
  ASSERT_TRUE(run());
  EXPECT_EQ(scan.messageCount(), 100);
  ASSERT_EQ(scan.lastReadList().size(), 1u);
  // The oldest hundred are taken, numbers 1 to 100, and the position stops at id 1100. Messages
  // 101 to 250 thus stay unread for a later packet.
  EXPECT_EQ(scan.lastReadList()[0].id, 1100);
  // One hundred index records of 5 bytes each.
  EXPECT_EQ(folder.read("BBS/QWK_WORK/009.NDX").size(), 500u);
}

TEST_F(PacketScanTest, StartsAfterTheLastReadPointer) {
  FakeArea &area = base.addArea(1, "General");
  for (int n = 1; n <= 5; ++n)
    area.messages.push_back(FakeMessageBase::message(n * 10));
  base.lastRead[1] = 30;
  base.select(1);
  ASSERT_TRUE(run());
  EXPECT_EQ(scan.messageCount(), 2);
  // The pointer is a message number and itself counts as read: with 30, the first message taken is
  // 40 and the second 50.
  EXPECT_EQ(block(2).substr(1, 7), "40     ");
}

TEST_F(PacketScanTest, KeySStopsTheScanAfterTheAreaBeingRead) {
  for (int area = 1; area <= 4; ++area) {
    base.addArea(area, "Area " + std::to_string(area)).messages = {FakeMessageBase::message(1),
                                                                   FakeMessageBase::message(2)};
    base.select(area);
  }
  base.areas[1].messages.pop_back();
  base.areas[2].messages.pop_back();
  // The keys x and y let the scan go on. The s ends it within Area 3 after one message, so that
  // area's second message is not packed and the position stays at 1001, which keeps the unread
  // rest for later.
  base.pollKeys = "xys";
  ASSERT_TRUE(run());
  ASSERT_EQ(scan.lastReadList().size(), 3u);
  EXPECT_EQ(scan.lastReadList()[2].area, 3);
  EXPECT_EQ(scan.lastReadList()[2].id, 1001);
  EXPECT_EQ(scan.messageCount(), 3);
  EXPECT_EQ(host.output().find("Area 4"), std::string::npos);
  // The spinner does not start again for each area: Areas 1 and 2 used its first two steps, so
  // Area 3 shows the third.
  EXPECT_NE(host.output().find(areaLine("Area 3", 2) + spinner('-') + "\x08\x07    1  \x07    0\n"),
            std::string::npos);
}

TEST_F(PacketScanTest, ReferencesLongBodiesAndCommandLineHead) {
  FakeArea &area = base.addArea(1, "General");
  area.messages = {FakeMessageBase::message(1)};
  area.messages[0].replyTo = 70000;
  area.messages[0].text = std::string(9000, 'x');
  base.select(1);
  // With true as the last argument the table head lacks the \x0c that tableHead has near its
  // start.
  ASSERT_TRUE(scan.run(work.c_str(), settings, 7, true));
  EXPECT_EQ(host.output().substr(0, 3), "\n\x07\x03");
  EXPECT_EQ(block(2).substr(108, 8), "70000   ");
  // Of the 9000 characters 8192 are kept, which fill 64 blocks; the header makes 65, and the
  // producer block brings the file to 66.
  EXPECT_EQ(block(2).substr(116, 6), "65    ");
  EXPECT_EQ(messages().size(), 128u * 66);
}

TEST_F(PacketScanTest, NoMessagesFileMeansNoPacket) {
  // Without its folder MESSAGES.DAT cannot be created. The scan then fails before it has sent
  // anything to the host.
  std::filesystem::remove_all(folder.path("BBS/QWK_WORK"));
  EXPECT_FALSE(run());
  EXPECT_EQ(host.output(), "");
}

TEST_F(PacketScanTest, AppliesTheLastReadListInOrder) {
  for (int area : {2, 5}) {
    base.addArea(area, "A").messages = {FakeMessageBase::message(1), FakeMessageBase::message(2)};
    base.select(area);
  }
  ASSERT_TRUE(run());
  host.clearOutput();
  scan.applyLastRead(7);
  // The literal is split after \x02 because D is a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(host.output(), "\x07\n\nUpdating lastread pointers...\x02"
                           "Done\n\n");
  EXPECT_EQ(base.setLastRead, (std::vector<std::pair<int, int32_t>>{{2, 1002}, {5, 1002}}));
}

// With QWKE, values longer than the header's 25 characters (whole from the host when the
// record's field is full) lead the body, and HEADERS.DAT names every message and its reply-to;
// without it the same messages give the plain blocks and no HEADERS.DAT.
TEST_F(PacketScanTest, QwkeLongValuesAndHeadersFile) {
  const std::string name40 = "Bartholomew Fitzgerald-Montgomery Junior";
  const std::string subject70 = "A subject of seventy characters that goes well beyond the "
                                "record, too";
  FakeArea &general = base.addArea(1, "General");
  general.messages = {FakeMessageBase::message(1), FakeMessageBase::message(2)};
  general.messages[0].from = name40;
  general.messages[0].subject = subject70;
  general.messages[0].text = std::string(100, 'a') + "\r";
  general.messages[1].replyTo = 1;
  general.messages[1].subject = "Re: short";
  base.select(1);
  // The packet id becomes the part after the @ in the message ids of HEADERS.DAT.
  scan.setPacketId("TALVDEMO");

  ASSERT_TRUE(run());
  // Kept in memory because the second run writes the same file again.
  std::string plain = messages();
  EXPECT_EQ(block(2).substr(46, 25), "BARTHOLOMEW FITZGERALD-MO");
  EXPECT_EQ(block(2).substr(116, 6), "2     ");
  EXPECT_EQ(block(3), std::string(100, 'a') + "\xE3" + std::string(27, ' '));
  EXPECT_FALSE(folder.exists("BBS/QWK_WORK/HEADERS.DAT"));

  settings.setQwke(true);
  ASSERT_TRUE(run());
  std::string head = "From: " + name40 + "\xE3Subject: " + subject70 + "\xE3";
  std::string body = head + std::string(100, 'a') + "\xE3";
  // The two head lines take 126 bytes and the text 101, together 227, which fill up to two blocks.
  // Without the lines the text needs one, so the count in the header goes from 2 to 3.
  body.resize(256, ' ');
  EXPECT_EQ(block(2).substr(0, 116), plain.substr(128, 116))
      << "the header fields stay as they were";
  EXPECT_EQ(block(2).substr(116, 6), "3     ");
  EXPECT_EQ(messages().substr(256, 256), body);
  // The first message grew by one block, so the header that stood in block 4 of the plain file is
  // now block 5, unchanged.
  EXPECT_EQ(block(5), plain.substr(3 * 128, 128)) << "the second message needs no lines";
  EXPECT_EQ(block(5).substr(108, 8), "1       ");
  // Section names are the hex offsets of the message headers in MESSAGES.DAT: block 2 starts at
  // 128, or 80 hex, and block 5 at 512, or 200 hex. An id is made of message number, area and
  // packet id.
  EXPECT_EQ(folder.read("BBS/QWK_WORK/HEADERS.DAT"),
            "[80]\r\nMessage-ID: <1.1@TALVDEMO>\r\nTo: All\r\nFrom: " + name40 +
                "\r\nSubject: " + subject70 + "\r\n" +
                "[200]\r\nMessage-ID: <2.1@TALVDEMO>\r\nIn-Reply-To: <1.1@TALVDEMO>\r\n"
                "To: All\r\nFrom: Some One\r\nSubject: Re: short\r\n");

  // The longest body taken still gets its lines in front.
  general.messages[0].text = std::string(9000, 'x');
  ASSERT_TRUE(run());
  // The limit of 8192 applies to the text alone and the head lines come on top: 126 + 8192 = 8318
  // bytes, rounded up to 65 blocks.
  size_t textBlocks = (head.size() + 8192 + 127) / 128;
  EXPECT_EQ(block(2).substr(116, 6), std::to_string(textBlocks + 1) + "    ");
  EXPECT_EQ(messages().substr(256, head.size() + 8192), head + std::string(8192, 'x'));
  // Three blocks beside the first message are the producer text and the second message's header
  // and text; the added 1 is the first message's header.
  EXPECT_EQ(messages().size(), 128 * (3 + textBlocks + 1));
}

} // namespace
