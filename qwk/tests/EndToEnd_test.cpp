// The door on a demo BBS made by `tvxhost init`, run by the real host (`tvxhost run`): a packet
// built from the host's message base, compressed by the host's archiver shims and downloaded
// with the local protocol into a folder; its files checked against the rows of the message base;
// the last-read pointers moved only after a download; a reply packet uploaded the same way and
// its messages posted in the host's message base.
#include "qwk/tests/MailpackHost.h"
#include "qwk/tests/ReaderSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace {

std::string fromHex(const std::string &hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string upper(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct Row {
  int area = 0, number = 0, attributes = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0;
  int replyTo = 0;
  std::string from, to, subject, body;
};

class MailpackEndToEnd : public MailpackHost {
protected:
  std::vector<Row> rows() {
    std::vector<Row> list;
    std::istringstream lines(sql("SELECT area, number, hex(sender), hex(recipient), hex(subject), "
                                 "attributes, year, month, day, hour, minute, reply_to, hex(body) "
                                 "FROM messages ORDER BY area, number"));
    std::string line;
    while (std::getline(lines, line)) {
      std::vector<std::string> cells;
      std::stringstream cellStream(line);
      std::string cell;
      while (std::getline(cellStream, cell, '|'))
        cells.push_back(cell);
      cells.resize(13);
      Row row;
      row.area = std::stoi(cells[0]);
      row.number = std::stoi(cells[1]);
      row.from = fromHex(cells[2]);
      row.to = fromHex(cells[3]);
      row.subject = fromHex(cells[4]);
      row.attributes = std::stoi(cells[5]);
      row.year = std::stoi(cells[6]);
      row.month = std::stoi(cells[7]);
      row.day = std::stoi(cells[8]);
      row.hour = std::stoi(cells[9]);
      row.minute = std::stoi(cells[10]);
      row.replyTo = std::stoi(cells[11]);
      row.body = fromHex(cells[12]);
      list.push_back(row);
    }
    return list;
  }

  // A message put straight into the message base, after the last of its area.
  void insertMessage(int area, const std::string &from, const std::string &to,
                     const std::string &subject, const std::string &body, int replyTo = 0) {
    auto literal = [](std::string text) {
      for (size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2))
        text.insert(at, 1, '\'');
      return text;
    };
    size_t before = rows().size();
    // Through a file: the statement holds quotes that a shell word cannot.
    std::ofstream(bbs.path("insert.sql"))
        << "INSERT INTO messages (area, number, sender, recipient, subject, "
           "attributes, year, month, day, hour, minute, reply_to, body) "
           "SELECT " +
               std::to_string(area) + ", COALESCE(MAX(number), 0) + 1, '" + literal(from) + "', '" +
               literal(to) + "', '" + literal(subject) + "', 0, 2026, 12, 19, 9, 15, " +
               std::to_string(replyTo) + ", CAST('" + literal(body) +
               "' || char(10) AS BLOB) FROM messages WHERE area = " + std::to_string(area)
        << ";\n";
    ASSERT_EQ(runOutput("sqlite3 " + quoted(bbs.path("Messages.db").string()) + " < " +
                        quoted(bbs.path("insert.sql").string()) + " 2>&1"),
              "");
    ASSERT_EQ(rows().size(), before + 1) << "the message is in the base";
  }

  std::string openInReader(Tmux &tmux, const std::string &replyText);

  // A byte of a user's record in Users.Tvx (1331-byte records from number 0).
  int userByte(int record, int offset) {
    std::string users = readWholeFile(bbs.path("Users.Tvx"));
    size_t at = static_cast<size_t>(record) * 1331 + static_cast<size_t>(offset);
    return at < users.size() ? static_cast<uint8_t>(users[at]) : -1;
  }
  bool selected(int record, int area) {
    return (userByte(record, 0x2E3 + (area - 1) / 8) >> ((area - 1) % 8) & 1) != 0;
  }

  // Uploads one reply packet with the local protocol; what the door showed.
  std::string upload(const std::vector<Reply> &replies) {
    uploadReply(replyFile(replies));
    return door("CPL\r-U\rX");
  }

  // Builds and downloads a packet; the files of the packet unpacked into a fresh folder.
  std::filesystem::path download(const std::string &name) {
    std::filesystem::remove(transfers / "TVXDEMO.QWK");
    door("P\\wY\rX");
    std::filesystem::path folder = bbs.path(name.c_str());
    std::filesystem::create_directories(folder);
    EXPECT_EQ(std::system(("unzip -q -o " + quoted((transfers / "TVXDEMO.QWK").string()) + " -d " +
                           quoted(folder.string()))
                              .c_str()),
              0);
    return folder;
  }
};

// What the door must have made of one message of the base: its header and text blocks.
std::string expectedMessage(const Row &row, int packetNumber) {
  std::string text;
  for (char c : row.body)
    text += c == '\n' ? '\xE3' : c;
  size_t blocks = (text.size() + 127) / 128;
  text += std::string(blocks * 128 - text.size(), ' ');
  char date[16], time[8];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", row.month, row.day, row.year % 100);
  std::snprintf(time, sizeof time, "%02d:%02d", row.hour, row.minute);
  bool isPrivate = (row.attributes & 1) != 0;
  std::string header = std::string(1, isPrivate ? '*' : ' ') +
                       qwkField(std::to_string(row.number), 7) + date + time +
                       qwkField(upper(row.to), 25) + qwkField(upper(row.from), 25) +
                       qwkField(row.subject, 25) + std::string(12, ' ') +
                       qwkField(row.replyTo != 0 ? std::to_string(row.replyTo) : "", 8) +
                       qwkField(std::to_string(blocks + 1), 6) + "\xE1" +
                       std::string(1, static_cast<char>(row.area & 0xFF)) +
                       std::string(1, static_cast<char>(row.area >> 8)) +
                       std::string(1, static_cast<char>(packetNumber & 0xFF)) +
                       std::string(1, static_cast<char>(packetNumber >> 8)) + " ";
  return header + text;
}

// The MBF single of a whole block number below 2^24, with its zero byte: the index record.
std::string indexRecord(uint32_t block) {
  int bits = 0;
  while ((block >> bits) != 0)
    ++bits;
  uint32_t mantissa = block << (24 - bits);
  return std::string{static_cast<char>(mantissa & 0xFF), static_cast<char>((mantissa >> 8) & 0xFF),
                     static_cast<char>((mantissa >> 16) & 0x7F), static_cast<char>(128 + bits),
                     '\0'};
}

TEST_F(MailpackEndToEnd, ADownloadedPacketHoldsTheBaseAndMovesThePointersAfterwards) {
  // Local protocol (L), every area; build and decline the download: the pointers stay.
  door("CPL\r-P\\wN\rX");
  ASSERT_TRUE(lastRead().empty()) << sql("SELECT * FROM last_read");
  EXPECT_FALSE(std::filesystem::exists(transfers / "TVXDEMO.QWK"));

  // Build again and answer Y to "Download now?": the Y waits behind the build's key polls.
  std::string shown = door("P\\wY\rX");
  ASSERT_TRUE(std::filesystem::exists(transfers / "TVXDEMO.QWK")) << shown << bbs.hostLog();
  EXPECT_NE(shown.find("Download successful!"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Updating lastread pointers..."), std::string::npos) << shown;
  EXPECT_NE(bbs.hostLog().find("QWK: Packet downloaded (11 msgs)"), std::string::npos)
      << bbs.hostLog();
  EXPECT_TRUE(std::filesystem::exists(bbs.path("Nodes/1")));
  EXPECT_FALSE(std::filesystem::exists(bbs.path("Nodes/1/QWK_WORK")))
      << "the work folder is removed";

  ASSERT_EQ(std::system(("unzip -q -o " + quoted((transfers / "TVXDEMO.QWK").string()) + " -d " +
                         quoted(unpacked.string()))
                            .c_str()),
            0);
  std::vector<Row> base = rows();
  ASSERT_EQ(base.size(), 11u);
  std::string messages = readWholeFile(unpacked / "MESSAGES.DAT");
  std::string expected =
      qwkField("Produced by Qmail...Copyright (c) 1987 by Sparkware.  All Rights Reserved", 128);
  std::map<int, std::string> indexes;
  std::string personal;
  int packetNumber = 0;
  for (const Row &row : base) {
    uint32_t block = static_cast<uint32_t>(expected.size() / 128 + 1);
    indexes[row.area] += indexRecord(block);
    if (upper(row.to) == "SYSOP")
      personal += indexRecord(block);
    expected += expectedMessage(row, ++packetNumber);
  }
  EXPECT_EQ(messages, expected);
  for (const auto &[area, records] : indexes) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.NDX", area);
    EXPECT_EQ(readWholeFile(unpacked / name), records) << name;
  }
  EXPECT_EQ(readWholeFile(unpacked / "PERSONAL.NDX"), personal);
  EXPECT_EQ(readWholeFile(unpacked / "DOOR.ID"),
            "DOOR = Talvenix\r\nVERSION = 2.00\r\nSYSTEM = Talvenix\r\nCONTROLNAME = TALVENIX\r\n"
            "CONTROLTYPE = ADD\r\nCONTROLTYPE = DROP\r\nMIXEDCASE = YES\r\nFIDOTAG = YES\r\n");
  std::string control = readWholeFile(unpacked / "CONTROL.DAT");
  std::vector<std::string> lines;
  for (size_t start = 0; start < control.size();) {
    size_t end = control.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(control.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 11u + 10u + 3u) << control;
  EXPECT_EQ(lines[4], "00000,TVXDEMO");
  EXPECT_EQ(lines[5].substr(0, 11), "12-20-2026,");
  EXPECT_EQ(lines[6], "SYSOP");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "0");
  EXPECT_EQ(lines[9], "11");
  EXPECT_EQ(lines[10], "4");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 11, lines.end()),
            (std::vector<std::string>{"1", "GENERAL", "2", "NEWS", "3", "PRIVATE", "4", "TIMEBANK",
                                      "5", "SYSOP", "", "", ""}));

  // The pointers moved to the last message of every area once the packet was downloaded.
  EXPECT_EQ(lastRead(), (std::map<int, int>{{1, 3}, {2, 1}, {3, 5}, {4, 1}, {5, 1}}));
  shown = door("P\\wN\rX");
  EXPECT_NE(shown.find("    0      0\n"), std::string::npos) << "no new messages are left";
}

TEST_F(MailpackEndToEnd, AnUploadedReplyPacketIsPosted) {
  std::string shown =
      upload({{1, "ANNA KOIVU", "SYSOP", "Re: Welcome", "Thanks, Anna.\nSee you.\n"},
              {4, "ALL", "SOMEONE ELSE", "Time bank", "How many minutes?\n"},
              {9, "ALL", "SYSOP", "Nowhere", "No such area.\n"}});
  EXPECT_NE(shown.find("\x01Unknown area 9!\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x07To '\x03"
                       "Anna Koivu\x07' (Area \x03General\x07)\n"),
            std::string::npos)
      << shown;

  std::vector<Row> base = rows();
  ASSERT_EQ(base.size(), 13u);
  const Row &first = base[3];
  EXPECT_EQ(first.area, 1);
  EXPECT_EQ(first.number, 4);
  EXPECT_EQ(first.from, "Sysop");
  EXPECT_EQ(first.to, "Anna Koivu");
  EXPECT_EQ(first.subject, "Re: Welcome");
  EXPECT_EQ(first.body, "Thanks, Anna.\nSee you.\n");
  const Row &second = base[11];
  EXPECT_EQ(second.area, 4);
  EXPECT_EQ(second.number, 2);
  EXPECT_EQ(second.from, "Sysop") << "the uploading caller, not the name in the packet";
  EXPECT_EQ(second.to, "All");
  std::string listed =
      runOutput(bbs.host() + " messages --dir " + quoted(bbs.path("").string()) + " 1 --text");
  EXPECT_NE(listed.find("Re: Welcome"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Thanks, Anna."), std::string::npos) << listed;
}

// The headers of MESSAGES.DAT by message number, for the messages of one area.
std::map<int, std::string> headersOfArea(const std::string &messages, int area) {
  std::map<int, std::string> headers;
  for (size_t at = 128; at + 128 <= messages.size();) {
    std::string header = messages.substr(at, 128);
    int blocks = std::stoi(header.substr(116, 6));
    if (static_cast<uint8_t>(header[123]) == area)
      headers[std::stoi(header.substr(1, 7))] = header;
    at += static_cast<size_t>(blocks) * 128;
  }
  return headers;
}

// A reply to a reply: each reference number read from the reply packet is kept as the posted
// message's reply-to, and the next packet's headers carry the chain back.
TEST_F(MailpackEndToEnd, AReplyToAReplyKeepsItsThread) {
  upload({{1, "ANNA KOIVU", "SYSOP", "Re: Welcome", "Thanks, Anna.\n", 1}});
  std::string shown = upload({{1, "SYSOP", "SYSOP", "Re: Welcome", "Answering myself.\n", 4},
                              {1, "ALL", "SYSOP", "Fresh", "A new thread.\n", 0},
                              {1, "ALL", "SYSOP", "Lost", "Replies to nothing.\n", 99}});
  std::map<int, int> replyTo;
  for (const Row &row : rows())
    if (row.area == 1)
      replyTo[row.number] = row.replyTo;
  ASSERT_EQ(replyTo.size(), 7u) << shown << bbs.hostLog();
  EXPECT_EQ(replyTo[4], 1);
  EXPECT_EQ(replyTo[5], 4);
  EXPECT_EQ(replyTo[6], 0);
  EXPECT_EQ(replyTo[7], 0) << "no message 99 in the area";

  std::map<int, std::string> headers =
      headersOfArea(readWholeFile(download("Thread") / "MESSAGES.DAT"), 1);
  ASSERT_EQ(headers.size(), 7u);
  EXPECT_EQ(headers[4].substr(108, 8), "1       ");
  EXPECT_EQ(headers[5].substr(108, 8), "4       ");
  EXPECT_EQ(headers[6].substr(108, 8), "        ");
}

const std::string longName = "Bartholomew Fitzgerald-Montgomery Junior"; // 40 characters
const std::string longSubject = "A subject of sixty characters, well beyond the header's 25!!";

// The names in a zip archive, sorted.
std::vector<std::string> archiveNames(const std::filesystem::path &archive) {
  std::istringstream lines(runOutput("unzip -Z1 " + quoted(archive.string())));
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);)
    names.push_back(line);
  std::sort(names.begin(), names.end());
  return names;
}

// A caller without QWKE gets the plain packet of before, also for messages whose values do not
// fit the header; switched on, the long values lead their bodies and the extension files come
// along; switched off again, the packet is the plain one once more.
TEST_F(MailpackEndToEnd, WithoutQwkeThePacketStaysPlainQwk) {
  ASSERT_EQ(longName.size(), 40u);
  ASSERT_EQ(longSubject.size(), 60u);
  insertMessage(1, longName, "All", longSubject, "Long values here.", 1);
  std::vector<Row> base = rows();
  std::string plain =
      qwkField("Produced by Qmail...Copyright (c) 1987 by Sparkware.  All Rights Reserved", 128);
  int packetNumber = 0;
  for (const Row &row : base)
    plain += expectedMessage(row, ++packetNumber);
  const std::string plainDoorId =
      "DOOR = Talvenix\r\nVERSION = 2.00\r\nSYSTEM = Talvenix\r\nCONTROLNAME = TALVENIX\r\n"
      "CONTROLTYPE = ADD\r\nCONTROLTYPE = DROP\r\nMIXEDCASE = YES\r\nFIDOTAG = YES\r\n";
  const std::vector<std::string> plainFiles = {"001.NDX", "002.NDX",      "003.NDX",
                                               "004.NDX", "005.NDX",      "CONTROL.DAT",
                                               "DOOR.ID", "MESSAGES.DAT", "PERSONAL.NDX"};

  door("CPL\r-P\\wN\rX");
  std::filesystem::path first = download("Plain");
  EXPECT_EQ(readWholeFile(first / "MESSAGES.DAT"), plain);
  EXPECT_EQ(readWholeFile(first / "DOOR.ID"), plainDoorId);
  EXPECT_EQ(archiveNames(transfers / "TVXDEMO.QWK"), plainFiles);
  EXPECT_EQ(userByte(0, 0x3A2), 0) << "QWKE is off by default";

  // QWKE on in the configuration menu; the pointers moved, so set them back first.
  sql("DELETE FROM last_read");
  std::string shown = door("CE-X");
  EXPECT_NE(shown.find("QWKE long headers and threads (\x03On\x06)"), std::string::npos) << shown;
  EXPECT_EQ(userByte(0, 0x3A2), 1);
  std::filesystem::path extended = download("Extended");
  std::vector<std::string> files = plainFiles;
  files.insert(files.end(), {"HEADERS.DAT", "TOREADER.EXT"});
  std::sort(files.begin(), files.end());
  EXPECT_EQ(archiveNames(transfers / "TVXDEMO.QWK"), files);
  std::string messages = readWholeFile(extended / "MESSAGES.DAT");
  std::map<int, std::string> headers = headersOfArea(messages, 1);
  ASSERT_EQ(headers.size(), 4u);
  EXPECT_EQ(headers[4].substr(46, 25), upper(longName).substr(0, 25));
  EXPECT_EQ(headers[4].substr(71, 25), longSubject.substr(0, 25));
  size_t at = messages.find(headers[4]) + 128;
  EXPECT_EQ(messages.substr(at, 200).rfind("From: " + longName + "\xE3Subject: " + longSubject +
                                               "\xE3Long values here.\xE3",
                                           0),
            0u);
  EXPECT_NE(readWholeFile(extended / "DOOR.ID").find("CONTROLTYPE = RESET\r\n"), std::string::npos);
  EXPECT_EQ(readWholeFile(extended / "TOREADER.EXT"),
            "AREA 1 a\r\nAREA 2 a\r\nAREA 3 a\r\nAREA 4 a\r\nAREA 5 a\r\n");
  std::string headersFile = readWholeFile(extended / "HEADERS.DAT");
  EXPECT_NE(headersFile.find("Message-ID: <4.1@TVXDEMO>\r\nIn-Reply-To: <1.1@TVXDEMO>\r\nTo: "
                             "All\r\nFrom: " +
                             longName + "\r\nSubject: " + longSubject + "\r\n"),
            std::string::npos)
      << headersFile;

  sql("DELETE FROM last_read");
  door("CE-X");
  EXPECT_EQ(userByte(0, 0x3A2), 0);
  std::filesystem::path again = download("Again");
  EXPECT_EQ(readWholeFile(again / "MESSAGES.DAT"), plain);
  EXPECT_EQ(readWholeFile(again / "DOOR.ID"), plainDoorId);
  EXPECT_EQ(archiveNames(transfers / "TVXDEMO.QWK"), plainFiles);
}

// Hand-made control replies: DROP and ADD change the selection; RESET moves a pointer back
// where DOOR.ID announced it (QWKE) and is refused elsewhere; a caller without read access to an
// area changes nothing there.
TEST_F(MailpackEndToEnd, ControlRepliesChangeTheSelectionAndThePointers) {
  door("CPL\r-X");
  download("Second");
  ASSERT_EQ(lastRead(), (std::map<int, int>{{1, 3}, {2, 1}, {3, 5}, {4, 1}, {5, 1}}));

  std::string shown =
      upload({{4, "TALVENIX", "SYSOP", "DROP", "\n"}, {1, "TALVENIX", "SYSOP", "RESET", "2"}});
  EXPECT_FALSE(selected(0, 4));
  EXPECT_EQ(lastRead()[1], 3);
  EXPECT_NE(shown.find("\x01"
                       "Control message (not supported yet)\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(bbs.hostLog().find("QWK: Area 4 (Time Bank) dropped from your selection"),
            std::string::npos)
      << bbs.hostLog();

  door("CE-X"); // QWKE on: RESET is announced
  shown = upload({{4, "TALVENIX", "SYSOP", "ADD", "\n"}, {1, "TALVENIX", "SYSOP", "RESET", "2"}});
  EXPECT_TRUE(selected(0, 4));
  EXPECT_EQ(lastRead()[1], 1);
  EXPECT_NE(shown.find("\x07  Area \x03"
                       "1\x07 (\x03General\x07) pointer set to 1\n"),
            std::string::npos)
      << shown;
  std::map<int, std::string> headers =
      headersOfArea(readWholeFile(download("AfterReset") / "MESSAGES.DAT"), 1);
  EXPECT_EQ(headers.size(), 2u) << "messages 2 and 3 come again";

  // Anna Koivu may not read the Sysop Corner (area 5).
  door("CE-X", {}, {"--user", "Anna Koivu"});
  door("CPL\r-U\rX", {}, {"--user", "Anna Koivu"});
  int before = selected(1, 5);
  ASSERT_NO_FATAL_FAILURE(uploadReply(replyFile({{5, "TALVENIX", "ANNA KOIVU", "DROP", "\n"},
                                                 {5, "TALVENIX", "ANNA KOIVU", "RESET", "\n"}})));
  shown = door("U\rX", {}, {"--user", "Anna Koivu"});
  EXPECT_EQ(selected(1, 5), before);
  EXPECT_EQ(sql("SELECT COUNT(*) FROM last_read WHERE user = 1 AND area = 5"), "0\n");
  EXPECT_NE(shown.find("\x01  DROP area 5: no read access\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x01  RESET area 5: no read access\n"), std::string::npos) << shown;
  EXPECT_NE(bbs.hostLog().find("QWK: RESET area 5 refused (no read access)"), std::string::npos);
}

// The lines of the 80x25 screen the host shows the caller at the end of a run (UTF-8).
std::vector<std::string> screenLines(const std::filesystem::path &file) {
  std::istringstream text(readWholeFile(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);)
    lines.push_back(line);
  return lines;
}

// What the caller sees: the QWKE line of the configuration menu in its column, and the area
// selection after an import.
TEST_F(MailpackEndToEnd, TheQwkeSettingAndTheSelectionReportOnTheScreen) {
  std::string screen = bbs.path("screen.txt").string();
  bbs.runModule("mailpack", {}, "CE", {"--screen", screen});
  std::vector<std::string> lines = screenLines(screen);
  auto line = [&lines](const std::string &text) {
    for (const std::string &row : lines)
      if (row.find(text) != std::string::npos)
        return row;
    return std::string();
  };
  EXPECT_EQ(line("[M]").find("[M]"), 23u) << readWholeFile(screen);
  EXPECT_EQ(line("[E] QWKE long headers and threads (On)").find("[E]"), 23u)
      << readWholeFile(screen);

  ASSERT_NO_FATAL_FAILURE(uploadReply(replyFile({{4, "TALVENIX", "SYSOP", "DROP", "\n"}}), "",
                                      {{"TODOOR.EXT", "RESET 1 2\r\nAREA 9 a\r\n"}}));
  bbs.runModule("mailpack", {}, "CPL\r-U",
                {"--screen", screen, "--transfer-folder", transfers.string()});
  lines = screenLines(screen);
  EXPECT_NE(line("Msg #1   : Control message DROP (Area 4)"), "") << readWholeFile(screen);
  EXPECT_NE(line("Area selection:"), "") << readWholeFile(screen);
  EXPECT_NE(line("  Area 4 (Time Bank) dropped from your selection"), "") << readWholeFile(screen);
  EXPECT_NE(line("  Area 1 (General) pointer set to 1"), "") << readWholeFile(screen);
  EXPECT_NE(line("  ADD area 9: unknown area"), "") << readWholeFile(screen);
  EXPECT_EQ(lastRead()[1], 1);
}

} // namespace

namespace {

// The text of a screen line after its label ("From: ", "Subj: "), up to two blanks or the end.
std::string screenField(const std::string &screen, const std::string &label) {
  size_t at = screen.find(label);
  if (at == std::string::npos)
    return std::string();
  at += label.size();
  size_t end = screen.find_first_of("\n", at);
  std::string value = screen.substr(at, end - at);
  size_t gap = value.find("  ");
  return value.substr(0, gap);
}

// The packet downloaded last opens in MultiMail, whose replies go to the transfer folder and
// whose editor writes the text given (printf escapes); the screen of the area list.
std::string MailpackEndToEnd::openInReader(Tmux &tmux, const std::string &replyText) {
  std::filesystem::path reader = bbs.path("Reader");
  std::filesystem::remove_all(reader);
  std::filesystem::create_directories(reader / "home");
  std::filesystem::create_directories(reader / "packets");
  std::filesystem::copy_file(transfers / "TVXDEMO.QWK", reader / "packets/TVXDEMO.QWK");
  std::filesystem::remove(transfers / "TVXDEMO.QWK");
  std::string folder = reader.string();
  std::ofstream(reader / "home/.mmailrc")
      << "Version: 0.52\nUserName: Sysop\nmmHomeDir: " + folder + "/home/mmail\n" +
             "PacketDir: " + folder + "/packets\nReplyDir: " + transfers.string() + "\n" +
             "editor: " + folder + "/edit.sh\nAutoSaveReplies: Yes\nUseTaglines: No\n" +
             "UseColors: No\nMouse: No\nClockMode: Off\n" +
             "zipUncompressCommand: unzip -joLq\nzipCompressCommand: zip -jkq\n";
  std::ofstream(reader / "edit.sh")
      << "#!/bin/sh\nprintf '" + replyText + "' > \"$1\"\ntouch -d '+5 seconds' \"$1\"\n";
  std::filesystem::permissions(reader / "edit.sh", std::filesystem::perms::owner_all);
  if (!tmux.start("env -i HOME=" + folder + "/home TERM=screen TZ=UTC PATH=/usr/bin:/bin " + "mm " +
                  folder + "/packets/TVXDEMO.QWK"))
    return "";
  bool areaList = false;
  for (int i = 0; i < 3 && !areaList; ++i) {
    areaList = tmux.waitFor("Area#");
    if (!areaList && tmux.screen().find("View bulletins") != std::string::npos)
      tmux.keys("n");
  }
  return tmux.screen();
}

// Replies to the letter on the screen with the subject offered, public; true once the reply
// packet is written.
bool replyInReader(Tmux &tmux, const std::filesystem::path &replyPacket) {
  tmux.keys("R");
  if (!tmux.waitFor("Reply goes to area:"))
    return false;
  tmux.keys("Enter");
  if (!tmux.waitFor("Subj: Re:"))
    return false;
  tmux.keys("Enter");
  if (!tmux.waitFor("Make letter private?"))
    return false;
  std::filesystem::remove(replyPacket);
  tmux.keys("n");
  for (int i = 0; i < 150; ++i) {
    if (std::filesystem::exists(replyPacket))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Leaves the reader (q until it has ended).
void leaveReader(Tmux &tmux) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int i = 0; i < 5 && tmux.running(); ++i) {
    tmux.keys("q");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
}

// From the letter read in GENERAL back to the area list, Unsubscribe on the next area (NEWS,
// area 2), and out of the reader.
void unsubscribeNewsAndLeave(Tmux &tmux) {
  tmux.keys("q");
  ASSERT_TRUE(tmux.waitFor("Unread in GENERAL")) << tmux.screen();
  tmux.keys("q");
  ASSERT_TRUE(tmux.waitFor("Area#")) << tmux.screen();
  tmux.keys("Down U");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  leaveReader(tmux);
}

// A packet the door built and downloaded on the demo BBS opens in MultiMail; the reply written
// there goes back through the door's upload and lands in the host's message base.
TEST_F(MailpackEndToEnd, MultiMailReadsThePacketAndItsReplyIsPosted) {
  for (const char *program : {"mm", "tmux"})
    if (!haveProgram(program))
      GTEST_SKIP() << program << " is not installed";
  door("CPL\r-P\\wY\rX");
  ASSERT_TRUE(std::filesystem::exists(transfers / "TVXDEMO.QWK")) << bbs.hostLog();

  Tmux tmux("qwk_e2e_mm_" + std::to_string(getpid()));
  std::string areas = openInReader(tmux, "Read it offline.\\nThanks!\\n");
  ASSERT_NE(areas.find("Area#"), std::string::npos) << areas;
  // The reader lists the areas by the short names of CONTROL.DAT.
  for (const char *name : {"1  GENERAL", "2  NEWS", "3  PRIVATE", "4  TIMEBANK", "5  SYSOP"})
    EXPECT_NE(areas.find(name), std::string::npos) << name << "\n" << areas;

  tmux.keys("Down Enter");
  ASSERT_TRUE(tmux.waitFor("Unread in GENERAL")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.waitFor("Subj: ")) << tmux.screen();
  std::string letter = tmux.screen();
  std::string from = screenField(letter, "From: ");
  std::string subject = screenField(letter, "Subj: ");
  ASSERT_FALSE(from.empty()) << letter;
  ASSERT_FALSE(subject.empty()) << letter;

  int number = std::atoi(screenField(letter, "Msg#: ").c_str());
  ASSERT_GT(number, 0) << letter;

  ASSERT_TRUE(replyInReader(tmux, transfers / "tvxdemo.rep")) << tmux.screen();
  // Unsubscribe NEWS (area 2): a plain packet's DOOR.ID offers it as a control reply.
  ASSERT_NO_FATAL_FAILURE(unsubscribeNewsAndLeave(tmux));

  std::string shown = door("U\rX");
  std::vector<Row> base = rows();
  ASSERT_EQ(base.size(), 12u) << shown << bbs.hostLog();
  EXPECT_NE(shown.find("Control message \x03"
                       "DROP\x07 (Area \x03"
                       "2\x07)\n"),
            std::string::npos)
      << shown;
  EXPECT_FALSE(selected(0, 2));
  EXPECT_EQ(userByte(0, 0x3A2), 0) << "a plain reply packet leaves QWKE off";
  const Row &reply = base[3];
  EXPECT_EQ(reply.area, 1);
  EXPECT_EQ(reply.number, 4);
  EXPECT_EQ(reply.from, "Sysop");
  EXPECT_EQ(upper(reply.to), from);
  EXPECT_EQ(reply.replyTo, number) << "the reader's reference number is kept";
  std::string replySubject = "Re: " + subject;
  EXPECT_EQ(reply.subject, replySubject.size() <= 25 ? replySubject : subject.substr(0, 25));
  EXPECT_EQ(reply.body.rfind("Read it offline.\nThanks!\n", 0), 0u) << reply.body;
  EXPECT_NE(reply.body.find("--- MultiMail/Linux"), std::string::npos) << reply.body;
}

// With QWKE on, MultiMail shows a 60-character subject and a 40-character name whole; the reply
// written there keeps its long subject and recipient and its reference when posted; its
// Unsubscribe drops the area from the caller's selection; the next packet carries the thread.
TEST_F(MailpackEndToEnd, MultiMailWithQwkeLongValuesUnsubscribeAndThreads) {
  for (const char *program : {"mm", "tmux"})
    if (!haveProgram(program))
      GTEST_SKIP() << program << " is not installed";
  insertMessage(1, longName, "All", longSubject, "Long values here.", 1);
  door("CPL\rE-P\\wY\rX");
  ASSERT_TRUE(std::filesystem::exists(transfers / "TVXDEMO.QWK")) << bbs.hostLog();

  Tmux tmux("qwk_e2e_qwke_" + std::to_string(getpid()));
  std::string areas = openInReader(tmux, "A long answer.\\n");
  ASSERT_NE(areas.find("Area#"), std::string::npos) << areas;
  tmux.keys("i");
  EXPECT_TRUE(tmux.waitFor("Type: QWKE")) << tmux.screen();
  tmux.keys("i");
  tmux.keys("Down Enter");
  ASSERT_TRUE(tmux.waitFor("Unread in GENERAL")) << tmux.screen();
  tmux.keys("Enter"); // the long subject sorts first
  ASSERT_TRUE(tmux.waitFor("Subj: ")) << tmux.screen();
  std::string letter = tmux.screen();
  EXPECT_EQ(screenField(letter, "From: "), longName) << letter;
  EXPECT_EQ(screenField(letter, "Subj: "), longSubject) << letter;
  EXPECT_NE(letter.find("Long values here."), std::string::npos) << letter;
  EXPECT_EQ(letter.find("Subject: "), std::string::npos) << "the head lines are not text";
  ASSERT_EQ(std::atoi(screenField(letter, "Msg#: ").c_str()), 4) << letter;

  ASSERT_TRUE(replyInReader(tmux, transfers / "tvxdemo.rep")) << tmux.screen();
  ASSERT_NO_FATAL_FAILURE(unsubscribeNewsAndLeave(tmux));
  bool dropWritten = false;
  for (int i = 0; i < 50 && !dropWritten; ++i) {
    dropWritten =
        runOutput("unzip -Z1 " + quoted((transfers / "tvxdemo.rep").string())).find("TODOOR.EXT") !=
        std::string::npos;
    if (!dropWritten)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(dropWritten) << tmux.screen();

  std::string shown = door("U\rX");
  std::vector<Row> base = rows();
  ASSERT_EQ(base.size(), 13u) << shown << bbs.hostLog();
  const Row &reply = base[4];
  EXPECT_EQ(reply.area, 1);
  EXPECT_EQ(reply.number, 5);
  EXPECT_EQ(reply.subject, "Re: " + longSubject);
  EXPECT_EQ(reply.to, "Bartholomew Fitzgerald-montgomery Junior");
  EXPECT_EQ(reply.replyTo, 4);
  EXPECT_EQ(reply.body.rfind("A long answer.\n", 0), 0u) << reply.body;
  EXPECT_FALSE(selected(0, 2));
  EXPECT_TRUE(selected(0, 1));
  EXPECT_NE(bbs.hostLog().find("QWK: Area 2 (Announcements) dropped from your selection"),
            std::string::npos)
      << bbs.hostLog();

  std::filesystem::path next = download("Next");
  std::string messages = readWholeFile(next / "MESSAGES.DAT");
  std::map<int, std::string> headers = headersOfArea(messages, 1);
  ASSERT_EQ(headers.size(), 1u) << "only the reply is new";
  EXPECT_EQ(headers[5].substr(108, 8), "4       ");
  EXPECT_EQ(messages.substr(256, 200).rfind("To: " + reply.to + "\xE3Subject: Re: " + longSubject +
                                                "\xE3" + "A long answer.\xE3",
                                            0),
            0u)
      << messages.substr(256, 200);
  EXPECT_NE(readWholeFile(next / "HEADERS.DAT")
                .find("[80]\r\nMessage-ID: <5.1@TVXDEMO>\r\n"
                      "In-Reply-To: <4.1@TVXDEMO>\r\n"),
            std::string::npos);
  EXPECT_NE(readWholeFile(next / "TOREADER.EXT").find("AREA 1 a\r\nAREA 2\r\nAREA 3 a\r\n"),
            std::string::npos);
}

} // namespace
