#pragma once
// The fixture of the whole-server tests: a demo BBS, the server process, scripted telnet callers.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/CallerLogRecord.h"
#include "host/core/BbsFolder.h"
#include "host/storage/users/UserBase.h"
#include "testkit/ServerProcess.h"
#include "testkit/TelnetTestClient.h"

namespace serve_test {

constexpr const char *anna = "Anna Koivu";
constexpr const char *password = "caller";

inline std::size_t occurrences(const std::string &text, const std::string &part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

inline std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.makeBbs(error)) << error;
  }

  void start(std::vector<std::string> words = {}) {
    words.insert(words.end(), {"--probe", "500"});
    std::string error;
    ASSERT_TRUE(server_.start(words, error)) << error;
  }

  std::unique_ptr<TelnetTestClient> call(TelnetTestClient::Terminal terminal = {}) {
    auto client = std::make_unique<TelnetTestClient>(terminal);
    EXPECT_TRUE(client->connect(server_.port()));
    return client;
  }

  // Logs on with name and password; true once the main menu asks for a choice.
  static bool logOn(TelnetTestClient &client, const std::string &name,
                    const std::string &secret = password) {
    return client.expect("Your name: ") && client.send(name + "\r") && client.expect("Password:") &&
           client.send(secret + "\r") && client.expect("Your choice: ");
  }

  BbsUser user(const std::string &name) {
    UserBase base{BbsFolder(server_.bbsDirectory())};
    BbsUser record;
    int number = base.find(name);
    EXPECT_GE(number, 0) << name;
    if (number >= 0) {
      EXPECT_TRUE(base.read(number, record));
    }
    return record;
  }

  // The hang-up probe (serve_hangup_probe) was left by the early exit of a call that hung up: its
  // handler ran, then its exit entry, both before the log-off, and it never returned; the record
  // it changed (kbytes today 77) is stored.
  void expectProbeLeftEarly() {
    std::string log = server_.log();
    std::size_t handler = log.find("hang-up probe: handler kind 7");
    std::size_t exitEntry = log.find("hang-up probe: exit entry");
    std::size_t loggedOff = log.find("Anna Koivu logged off");
    ASSERT_NE(handler, std::string::npos) << log;
    ASSERT_NE(exitEntry, std::string::npos) << log;
    ASSERT_NE(loggedOff, std::string::npos) << log;
    EXPECT_LT(handler, exitEntry);
    EXPECT_LT(exitEntry, loggedOff);
    EXPECT_EQ(log.find("hang-up probe: returned"), std::string::npos);
    EXPECT_EQ(user(anna).kbytesToday() & 0xFF, 77) << "the record the probe changed is stored";
  }

  std::vector<CallerLogRecord> callerLog() {
    std::string bytes = readFile(server_.path("BINLOG.TX"));
    std::vector<CallerLogRecord> records;
    for (std::size_t at = 0; at + CallerLogLayout::size <= bytes.size();
         at += CallerLogLayout::size)
      records.emplace_back(reinterpret_cast<const std::uint8_t *>(bytes.data() + at));
    return records;
  }

  ServerProcess server_;
};

} // namespace serve_test
