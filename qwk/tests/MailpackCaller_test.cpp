// Mailpack as a caller meets it, through the real host: the scan table on the caller's screen,
// whole bodies, uploads that are refused (with the reason in one line), replies uploaded twice,
// a hang-up after a good download, packet limits, no new mail, and replies whose conference or
// BBS id need a closer look.
#include "qwk/tests/MailpackHost.h"

#include <cstring>

namespace {

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> list;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line))
    list.push_back(line);
  return list;
}

// Where a heading's word starts and ends (inclusive) in the heading line.
std::pair<size_t, size_t> span(const std::string &heading, const std::string &word) {
  size_t at = heading.find(word);
  return {at, at + word.size() - 1};
}

// The table row of an area as the caller must see it: the name in 35 columns, then Total, New
// and To You right-aligned in five columns each.
std::string tableRow(const std::string &name, int total, int added, int personal) {
  char row[128];
  std::snprintf(row, sizeof row, "%-35.35s  %5d  %5d  %5d", name.c_str(), total, added, personal);
  return row;
}

TEST_F(MailpackHost, TheScanTableStaysUnderItsHeadingsOnTheCallersScreen) {
  // General: nothing new; News: its one message; Private: 500 new; the other areas read.
  readAll(1);
  addMessages(3, 495);
  readAll(4);
  readAll(5);
  setSysopField(927, 1000); // the packet limit above the 501 messages
  std::filesystem::path screen = bbs.path("screen.txt");
  // Maximum 500 per area; the build, then the caller hangs up at "Download now?".
  door("CM500\r-P", {}, {"--screen", screen.string()});
  std::vector<std::string> rows = lines(readFile(screen));
  size_t head = 0;
  while (head < rows.size() && rows[head].find("Message Area") == std::string::npos)
    ++head;
  ASSERT_LT(head + 7, rows.size()) << readFile(screen);
  const std::string &heading = rows[head];
  EXPECT_EQ(heading, "  Message Area                        Total   New   To You");
  std::string rule;
  for (int i = 0; i < 60; ++i)
    rule += "\u2500";
  EXPECT_EQ(rows[head + 1], rule);
  // The counts as the message base has them.
  std::vector<std::string> expected;
  for (int area = 1; area <= 5; ++area) {
    std::string where = " FROM messages WHERE area = " + std::to_string(area);
    std::string after = " AND number > coalesce((SELECT id FROM last_read WHERE user = 0 AND "
                        "area = " +
                        std::to_string(area) + "), 0)";
    std::string name = sql("SELECT name FROM areas WHERE number = " + std::to_string(area));
    name = name.substr(0, name.find('\n'));
    expected.push_back(
        tableRow(name, count("SELECT count(*)" + where), count("SELECT count(*)" + where + after),
                 count("SELECT count(*)" + where + after + " AND recipient = 'Sysop'")));
  }
  EXPECT_EQ(expected[0].substr(44), "    0      0");
  EXPECT_EQ(expected[1].substr(44), "    1      0");
  EXPECT_EQ(expected[2].substr(44, 5), "  500");
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string &row = rows[head + 2 + i];
    EXPECT_EQ(row, expected[i]) << "row " << i << "\n" << readFile(screen);
    // Each count ends inside the span of its heading.
    size_t totalEnd = 41, newEnd = 48, personalEnd = 55;
    for (auto [word, end] : {std::pair<const char *, size_t>{"Total", totalEnd},
                             {"New", newEnd},
                             {"To You", personalEnd}}) {
      auto [first, last] = span(heading, word);
      ASSERT_GT(row.size(), end) << row;
      EXPECT_TRUE(row[end] >= '0' && row[end] <= '9') << word << ": " << row;
      EXPECT_TRUE(end + 1 >= first && end <= last + 1) << word << ": " << row;
    }
  }
  EXPECT_EQ(rows[head + 8], "Compressing mail packet...Done.") << readFile(screen);
  EXPECT_EQ(rows[head + 10].rfind("Download now?", 0), 0u) << readFile(screen);
}

TEST_F(MailpackHost, ABodyOf8192CharactersReachesThePacketWhole) {
  for (int area = 1; area <= 5; ++area)
    readAll(area);
  std::string body(8191, 'x');
  body += 'Z';
  addMessages(2, 1, body);
  door("CPL\r-P\\wY\rX");
  ASSERT_TRUE(unpackPacket()) << bbs.hostLog();
  std::string messages = readFile(unpacked / "MESSAGES.DAT");
  ASSERT_EQ(messages.size(), 128u * (1 + 1 + 64)) << "producer block, header, 64 text blocks";
  EXPECT_EQ(messages.substr(128 + 116, 6), "65    ");
  EXPECT_EQ(messages.substr(256), body);
}

struct Refusal {
  const char *what;
  std::string shell;  // makes Caller/TVXDEMO.REP (in the folder Build)
  const char *line;   // the caller's one line
  const char *logged; // in the host log
};

TEST_F(MailpackHost, RefusedUploadsSayWhyInOneLineAndLeaveNothingBehind) {
  std::string reply = replyFile({{1, "ALL", "SYSOP", "Hello", "Hello everybody.\n", 0, "", ""}});
  std::filesystem::path build = bbs.path("Build");
  std::string rep = quoted((transfers / "TVXDEMO.REP").string());
  std::vector<Refusal> cases = {
      {"encrypted", "zip -q -P secret " + rep + " TVXDEMO.MSG",
       "\x01The upload could not be unpacked: it is damaged or locked with a password.\n",
       "password"},
      {"bomb: 200 MB of zeros in 200 KB",
       "head -c 209715200 /dev/zero > TVXDEMO.MSG && zip -q " + rep + " TVXDEMO.MSG",
       "\x01The upload was refused: it would unpack to more than 128 MB.\n",
       "refused before unpacking"},
      {"bomb whose headers claim 300 bytes",
       "head -c 209715200 /dev/zero > TVXDEMO.MSG && zip -q " + rep +
           " TVXDEMO.MSG && python3 -c \"import struct,sys;p=sys.argv[1];b=bytearray(open(p,'rb')"
           ".read());i=b.find(b'PK\\x03\\x04');b[i+22:i+26]=struct.pack('<I',300);j=b.find(b'PK"
           "\\x01\\x02');b[j+24:j+28]=struct.pack('<I',300);open(p,'wb').write(b)\" " +
           rep,
       "\x01The upload was refused: it would unpack to 200 times its size or more.\n",
       "stopped while unpacking"},
      {"too many files",
       "for i in $(seq 1 120); do echo $i > F$i.TXT; done && zip -q " + rep + " TVXDEMO.MSG F*.TXT",
       "\x01The upload was refused: it holds more than 100 files.\n", "more than 100 files"},
      {"unsafe name",
       "mkdir -p a && cp TVXDEMO.MSG a/ && cd a && zip -q " + rep + " ../TVXDEMO.MSG",
       "\x01The upload was refused: it holds unsafe file names or links.\n", "outside its folder"},
      {"a ZIP signature and nothing else", "printf 'PK\\003\\004junk' > " + rep,
       "\x01The upload is not an archive that can be unpacked.\n", "not a ZIP archive"},
  };
  for (const Refusal &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(build);
    std::filesystem::create_directories(build);
    writeFile(build / "TVXDEMO.MSG", reply);
    std::filesystem::remove(transfers / "TVXDEMO.REP");
    ASSERT_EQ(std::system(("cd " + quoted(build.string()) + " && " + c.shell).c_str()), 0);
    std::filesystem::remove(bbs.path("Tvxhost.Log"));
    int before = count("SELECT count(*) FROM messages");
    // The caller hangs up at the closing prompt, so the screen shows the upload's end.
    std::filesystem::path screen = bbs.path("screen.txt");
    std::string shown = door("CPL\r-U", {}, {"--screen", screen.string()});
    EXPECT_NE(shown.find("Decompressing mail packet...\n\x07Press [\x03"
                         "Enter\x07] to continue.\t"),
              std::string::npos)
        << shown;
    std::string reason = std::string(c.line).substr(1);
    reason.pop_back();
    EXPECT_NE(readFile(screen).find("Decompressing mail packet...\n" + reason +
                                    "\n\nPress [Enter] to continue."),
              std::string::npos)
        << readFile(screen);
    EXPECT_EQ(shown.find("Done."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Mail packet not found!"), std::string::npos) << shown;
    EXPECT_NE(bbs.hostLog().find(c.logged), std::string::npos) << bbs.hostLog();
    EXPECT_EQ(count("SELECT count(*) FROM messages"), before);
    // Nothing of the upload stays in the BBS folder.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(bbs.path(""))) {
      std::string name = entry.path().filename().string();
      bool ours = entry.path().parent_path() == build || entry.path().parent_path() == build / "a";
      EXPECT_TRUE(ours || (name.rfind(".unpack-", 0) != 0 && name != "TVXDEMO.MSG"))
          << entry.path();
    }
  }
}

TEST_F(MailpackHost, ARepOfAnotherBoardWhoseIdStartsWithOursIsRefused) {
  uploadReply(replyFile({{1, "ALL", "SYSOP", "Hello", "Hello.\n", 0, "", ""}}, "TVXDEMO2"));
  int before = count("SELECT count(*) FROM messages");
  std::string shown = door("CPL\r-U\rX");
  EXPECT_NE(shown.find("\x01Invalid mail packet!\n\n"), std::string::npos) << shown;
  EXPECT_EQ(count("SELECT count(*) FROM messages"), before);
  EXPECT_NE(bbs.hostLog().find("QWK: Invalid mail packet uploaded"), std::string::npos);
}

TEST_F(MailpackHost, AReplyWithOnlyTheAsciiConferenceIsPostedInThatArea) {
  // The binary field left blank by the reader, the conference in ASCII at offset 1.
  uploadReply(replyFile({{0, "ALL", "SYSOP", "Ascii area", "Posted in News.\n", 0, "  ", "2"},
                         {0, "ALL", "SYSOP", "Nowhere", "No area at all.\n", 0, "  ", "    "}}));
  std::string shown = door("CPL\r-U\rX");
  EXPECT_NE(shown.find("\x07To '\x03"
                       "All\x07' (Area \x03" +
                       lines(sql("SELECT name FROM areas WHERE number = 2"))[0] + "\x07)\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\x01Unknown area 8224!\n"), std::string::npos) << shown;
  EXPECT_EQ(count("SELECT count(*) FROM messages WHERE area = 2 AND subject = 'Ascii area'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM messages WHERE subject = 'Nowhere'"), 0);
}

TEST_F(MailpackHost, AReplyPacketUploadedTwiceIsPostedOnce) {
  std::vector<Reply> replies = {
      {1, "ANNA KOIVU", "SYSOP", "Re: Welcome", "Thanks.\n", 0, "", ""},
      {1, "ANNA KOIVU", "SYSOP", "Re: Welcome", "Thanks again.\n", 0, "", ""},
      {2, "ALL", "SYSOP", "News", "Thanks.\n", 0, "", ""}};
  uploadReply(replyFile(replies));
  int before = count("SELECT count(*) FROM messages");
  std::string first = door("CPL\r-U\rX");
  ASSERT_EQ(count("SELECT count(*) FROM messages"), before + 3) << first << bbs.hostLog();
  EXPECT_EQ(first.find("Already posted"), std::string::npos) << first;

  // The same packet again, and one more reply beside the old ones.
  replies.push_back({2, "ALL", "SYSOP", "News", "Something new.\n", 0, "", ""});
  uploadReply(replyFile(replies));
  std::string second = door("CPL\r-U\rX");
  EXPECT_EQ(count("SELECT count(*) FROM messages"), before + 4) << second;
  EXPECT_NE(second.find("\x01"
                        "Already posted, skipped: to 'Anna Koivu' in area 1\n"),
            std::string::npos)
      << second;
  EXPECT_NE(second.find("\x01"
                        "Already posted, skipped: to 'All' in area 2\n"),
            std::string::npos)
      << second;
  EXPECT_EQ(count("SELECT count(*) FROM messages WHERE body = CAST('Thanks.\n' AS BLOB)"), 2);
  std::string log = bbs.hostLog();
  EXPECT_NE(log.find("QWK: Duplicate msg to 'Anna Koivu' in area 1 skipped"), std::string::npos)
      << log;
}

TEST_F(MailpackHost, AHangUpAfterAGoodDownloadStillMovesThePointers) {
  // The keys end at "Download successful! Press [Enter]": the caller has hung up there.
  door("CPL\r-P\\wY");
  ASSERT_TRUE(std::filesystem::exists(transfers / "TVXDEMO.QWK")) << bbs.hostLog();
  EXPECT_NE(bbs.hostLog().find("QWK: Packet downloaded (11 msgs)"), std::string::npos);
  EXPECT_EQ(lastRead(), (std::map<int, int>{{1, 3}, {2, 1}, {3, 5}, {4, 1}, {5, 1}}));

  // A download that failed before the hang-up moves nothing.
  sql("DELETE FROM last_read");
  door("CPZ\r-P\\wY"); // ZMODEM: this session has no line for it
  EXPECT_TRUE(lastRead().empty());
}

TEST_F(MailpackHost, SeventyThousandMessagesStopAtThePacketLimitWithoutWrapping) {
  for (int area = 2; area <= 5; ++area)
    readAll(area);
  addMessages(1, 70000 - 3);
  setSysopField(925, 0xFFFF); // maximum per area
  setSysopField(927, 0xFFFF); // packet limit: the largest the header's running number holds
  std::string shown = door("CPL\r-P\\wY\rX");
  ASSERT_TRUE(unpackPacket()) << bbs.hostLog();
  std::vector<std::string> control = lines(readFile(unpacked / "CONTROL.DAT"));
  ASSERT_GT(control.size(), 10u);
  EXPECT_EQ(control[9], "65535\r");
  EXPECT_NE(bbs.hostLog().find("QWK: Packet downloaded (65535 msgs)"), std::string::npos);
  // The headers' running numbers go 1, 2, ... 65535 without a wrap.
  std::string messages = readFile(unpacked / "MESSAGES.DAT");
  uint32_t running = 0;
  size_t at = 128;
  while (at + 128 <= messages.size()) {
    uint32_t number =
        static_cast<uint8_t>(messages[at + 125]) | static_cast<uint8_t>(messages[at + 126]) << 8;
    if (number != ++running)
      break;
    at += 128 * static_cast<size_t>(std::atoi(messages.substr(at + 116, 6).c_str()));
  }
  EXPECT_EQ(running, 65535u);
  EXPECT_EQ(at, messages.size());
  EXPECT_EQ(lastRead()[1], 65535) << "the pointer stops where the packet did";

  // The rest comes with the next packet, numbered from 1 again; the sysop's maximum holds it to
  // 1000.
  std::filesystem::remove(transfers / "TVXDEMO.QWK");
  door("CPL\r-P\\wY\rX", {"/MAX=1000"});
  ASSERT_TRUE(unpackPacket()) << bbs.hostLog();
  EXPECT_EQ(lines(readFile(unpacked / "CONTROL.DAT"))[9], "1000\r");
  messages = readFile(unpacked / "MESSAGES.DAT");
  EXPECT_EQ(messages.substr(129, 7), "65536  ");
  EXPECT_EQ(messages[128 + 125], 1);
  EXPECT_EQ(lastRead()[1], 65535 + 1000);
}

TEST_F(MailpackHost, NoNewMailIsSaidAndNoPacketOffered) {
  for (int area = 1; area <= 5; ++area)
    readAll(area);
  std::string shown = door("CPL\r-P\rX");
  EXPECT_NE(shown.find("\n\x06No new mail for you.\x07\n\nPress [\x03"
                       "Enter\x07] to continue.\t"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("Download now?"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Mail Packet Created"), std::string::npos) << shown;
  std::string command = door("\r", {"D"});
  EXPECT_NE(command.find("No new mail for you."), std::string::npos) << command;
  EXPECT_EQ(command.find("Starting download"), std::string::npos) << command;
  EXPECT_FALSE(std::filesystem::exists(transfers / "TVXDEMO.QWK"));
}

} // namespace
