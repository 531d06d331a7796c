#pragma once
// The door on a demo BBS through the real host (`tvxhost run`), with the local protocol: helpers
// to fill the message base with sqlite3, to change the sysop's door settings in the user file,
// to build reply packets and to read what the door made.
#include "qwk/tests/ReaderSession.h"
#include "testkit/DemoBoardTest.h"
#include "testkit/QwkReply.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

class MailpackHost : public DemoBoardTest {
protected:
  static constexpr int userRecordSize = 1331;
  std::filesystem::path transfers;
  std::filesystem::path unpacked;

  void SetUp() override {
    DemoBoardTest::SetUp();
    for (const char *program : {"sqlite3", "zip", "unzip"})
      if (!haveProgram(program))
        GTEST_SKIP() << program << " is not installed";
    transfers = bbs.path("Caller");
    unpacked = bbs.path("Unpacked");
    std::filesystem::create_directories(transfers);
    std::filesystem::create_directories(unpacked);
  }

  static std::string readFile(const std::filesystem::path &path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  static void writeFile(const std::filesystem::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The query goes through a file, so it may hold any quotes.
  std::string sql(const std::string &query) {
    std::filesystem::path file = bbs.path("query.sql");
    writeFile(file, query + ";\n");
    return runOutput("sqlite3 " + quoted(bbs.path("Messages.db").string()) + " < " +
                     quoted(file.string()));
  }
  int count(const std::string &query) { return std::atoi(sql(query).c_str()); }

  // Adds messages to All numbered after the area's highest, from the sysop's point of view new.
  void addMessages(int area, int howMany, const std::string &body = "Line\n") {
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(howMany) +
        ") INSERT INTO messages (area, number, sender, recipient, subject, attributes, year, "
        "month, day, hour, minute, reply_to, body) SELECT " +
        std::to_string(area) + ", (SELECT coalesce(max(number), 0) FROM messages WHERE area = " +
        std::to_string(area) + ") + i, 'Olli Tammi', 'All', 'Number ' || i, 0, 2026, 12, 20, 9, " +
        "30, 0, CAST('" + body + "' AS BLOB) FROM n");
  }
  // The sysop's last-read pointer of an area set to its highest message: nothing new there.
  void readAll(int area) {
    sql("INSERT OR REPLACE INTO last_read (area, user, id) SELECT " + std::to_string(area) +
        ", 0, coalesce(max(number), 0) FROM messages WHERE area = " + std::to_string(area));
  }
  std::map<int, int> lastRead() {
    std::map<int, int> pointers;
    std::istringstream lines(sql("SELECT area, id FROM last_read WHERE user = 0"));
    std::string line;
    while (std::getline(lines, line))
      pointers[std::stoi(line)] = std::stoi(line.substr(line.find('|') + 1));
    return pointers;
  }

  // A 16-bit field of the sysop's record (record 0) in the host's user file.
  void setSysopField(int offset, uint16_t value) {
    std::fstream users(bbs.path("Users.Tvx"), std::ios::binary | std::ios::in | std::ios::out);
    users.seekp(offset);
    char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    users.write(bytes, 2);
  }

  // The door for the sysop with the local protocol (set by the keys "CPL\r-"), today fixed.
  std::string door(const std::string &keys, const std::vector<std::string> &words = {},
                   const std::vector<std::string> &extra = {}) {
    std::vector<std::string> options = {"--transfer-folder", transfers.string(), "--today",
                                        "2026-12-20"};
    options.insert(options.end(), extra.begin(), extra.end());
    return bbs.runModule("mailpack", words, keys, options);
  }

  // Unpacks the downloaded packet into `unpacked`; false when there is none.
  bool unpackPacket() {
    std::filesystem::remove_all(unpacked);
    std::filesystem::create_directories(unpacked);
    return std::system(("unzip -q -o " + quoted((transfers / "TVXDEMO.QWK").string()) + " -d " +
                        quoted(unpacked.string()))
                           .c_str()) == 0;
  }

  using Reply = QwkReply;
  static std::string replyFile(const std::vector<Reply> &replies,
                               const std::string &id = "TVXDEMO") {
    return qwkReplyFile(replies, id);
  }
  // Zips a reply file as TVXDEMO.MSG, and the other files (name, bytes) beside it, into the
  // caller's TVXDEMO.REP with extra zip options.
  void uploadReply(const std::string &reply, const std::string &zipOptions = "",
                   const std::vector<std::pair<std::string, std::string>> &others = {}) {
    std::filesystem::path build = bbs.path("Build");
    std::filesystem::remove_all(build);
    std::filesystem::create_directories(build);
    writeFile(build / "TVXDEMO.MSG", reply);
    std::string names = "TVXDEMO.MSG";
    for (const auto &[name, bytes] : others) {
      writeFile(build / name, bytes);
      names += " " + name;
    }
    std::filesystem::remove(transfers / "TVXDEMO.REP");
    ASSERT_EQ(std::system(("cd " + quoted(build.string()) + " && zip -q " + zipOptions + " " +
                           quoted((transfers / "TVXDEMO.REP").string()) + " " + names)
                              .c_str()),
              0);
  }
};
