// The server over SSH, called with the OpenSSH client: log-on by SSH password authentication,
// the bank and a mail packet taken with ZMODEM through the channel, wrong passwords, the host
// key, and the sign-up of user "new".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/LittleEndian.h"
#include "host/connections/serve/tests/ServerFixture.h"
#include "host/storage/users/PasswordHash.h"
#include "testkit/SshTestClient.h"
#include "testkit/TempFolder.h"

namespace {

using namespace serve_test;

constexpr int timeBalanceOffset = 0x384; // the bank's time account in the user record

// Each test starts the server with startSsh and places its calls with sshCall, while timeBalance
// reads the user record, so a test can compare what the BBS holds with what the terminal showed.
class Ssh : public ServerTest {
protected:
  void startSsh(std::vector<std::string> words = {}) {
    words.insert(words.end(), {"--ssh", "127.0.0.1:0", "--fail-delay", "0"});
    start(words);
  }
  // The refusal tests come through here too, so connect has to return true even with a password
  // the server turns down. Whether the log-on worked shows only afterwards, in the text and in
  // waitForExit.
  std::unique_ptr<SshTestClient> sshCall(const std::string &name, const std::string &secret) {
    auto client = std::make_unique<SshTestClient>();
    EXPECT_TRUE(client->connect(server_.sshPort(), name, secret));
    return client;
  }
  // The balance is two bytes, low byte first: 0x2C 0x01 reads as 300.
  std::uint16_t timeBalance(const std::string &name) {
    BbsUser record = user(name);
    return LittleEndian::loadUInt16(record.data() + timeBalanceOffset);
  }
};

// Returns what the command wrote to standard output, or an empty string if it could not be
// started. The exit status is dropped, so a caller who needs it lets the command print a word on
// success.
std::string commandOutput(const std::string &command) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  pclose(pipe);
  return output;
}

TEST_F(Ssh, OpenSshLogsOnRunsTheBankAndTakesAPacketWithZmodem) {
  startSsh();
  // Taken before the call, so that the check at the end is on the difference and not on the demo
  // user's starting balance.
  std::uint16_t balanceBefore = timeBalance(anna);
  auto client = sshCall(anna, password);
  ASSERT_TRUE(client->expect("Your choice: ", 20000)) << client->unread() << server_.log();
  // The log-on was SSH's own: no name or password prompt on the terminal.
  EXPECT_EQ(client->text().find("Your name: "), std::string::npos);

  client->send("H");
  ASSERT_TRUE(client->expect("Press [ENTER]", 20000)) << client->unread() << server_.log();
  client->send("\r");
  ASSERT_TRUE(client->expect("Select ([?] = Help)")) << client->unread();
  // D, T and 5 put five units of time into the account. Each key waits for its prompt, so none is
  // sent before the program behind it asks.
  client->send("D");
  ASSERT_TRUE(client->expect("(T/K)? ")) << client->unread();
  client->send("T");
  ASSERT_TRUE(client->expect("Enter amount of time to deposit")) << client->unread();
  client->send("5\r");
  ASSERT_TRUE(client->expect("Select ([?] = Help)")) << client->unread();
  client->send("Q");
  ASSERT_TRUE(client->expect("Your choice: ")) << client->unread();

  TempFolder callerFolder("tvx-ssh-rz");
  const std::string &folder = callerFolder.path();
  client->send("M");
  ASSERT_TRUE(client->expect("Make Your Choice: ", 20000)) << client->unread();
  client->send("P");
  ASSERT_TRUE(client->expect("Download now?", 30000)) << client->unread();
  client->send("Y");
  // rz takes over the channel until the transfer ends and puts the packet into the caller's
  // folder; the session then goes on over the same client.
  EXPECT_EQ(client->runOnTheLine({"rz", "--zmodem", "-b", "-q"}, folder), 0) << server_.log();
  EXPECT_TRUE(server_.waitForLog("QWK: Packet downloaded")) << server_.log();
  ASSERT_TRUE(client->expect("Press [Enter] to continue.", 20000)) << client->unread();
  client->send("\r");
  ASSERT_TRUE(client->expect("Make Your Choice: ")) << client->unread();
  client->send("X");
  ASSERT_TRUE(client->expect("Your choice: ")) << client->unread();
  client->send("G");
  EXPECT_EQ(client->waitForExit(), 0);

  // The record is read only after the log-off is in the log, when the session has finished with
  // the user.
  ASSERT_TRUE(server_.waitForLog("Anna Koivu logged off"));
  EXPECT_EQ(timeBalance(anna), balanceBefore + 5);
  std::string packet = folder + "/TVXDEMO.QWK";
  ASSERT_TRUE(std::filesystem::exists(packet)) << server_.log();
  std::string listing = commandOutput("unzip -l '" + packet + "'");
  EXPECT_NE(listing.find("MESSAGES.DAT"), std::string::npos) << listing;
  // unzip -tq tests the checksums of the packet's members. Its own output is thrown away, so "ok"
  // appears only when it exits with 0.
  EXPECT_EQ(commandOutput("unzip -tq '" + packet + "' >/dev/null 2>&1 && echo ok"), "ok\n");
  std::string log = server_.log();
  EXPECT_NE(log.find("node 1 > call from 127.0.0.1:"), std::string::npos) << log;
  EXPECT_NE(log.find(" by SSH (process "), std::string::npos) << log;
  EXPECT_NE(log.find("ANSI terminal"), std::string::npos) << log;
}

TEST_F(Ssh, AWrongPasswordIsRefusedCountedAndNeverLogged) {
  // The limit of two matches the two calls in the loop: one with a known name, one with an unknown
  // name. Both have to count against the same address for the ban to come.
  startSsh({"--ban-after", "2", "--ban", "60"});
  for (const char *name : {anna, "Nobody Here"}) {
    auto client = sshCall(name, "not-the-password");
    EXPECT_NE(client->waitForExit(20000), 0);
    EXPECT_EQ(client->text().find("Your choice: "), std::string::npos);
  }
  std::string log = server_.log();
  EXPECT_NE(log.find("! Failed log-on as \"Anna Koivu\" (SSH from 127.0.0.1:"), std::string::npos)
      << log;
  EXPECT_NE(log.find("! Failed log-on with an unknown name (SSH from"), std::string::npos) << log;
  // A known user's name is written to the log, but an unknown name is reported without its text,
  // and the password tried appears in neither case.
  EXPECT_EQ(log.find("Nobody Here"), std::string::npos) << log;
  EXPECT_EQ(log.find("not-the-password"), std::string::npos) << log;
  // The second failure banned the address: the right password does not get in either.
  EXPECT_NE(log.find("address 127.0.0.1 banned for 60 seconds after 2 failed log-ons"),
            std::string::npos)
      << log;
  auto banned = sshCall(anna, password);
  EXPECT_NE(banned->waitForExit(20000), 0);
  EXPECT_EQ(banned->text().find("Your choice: "), std::string::npos);
}

TEST_F(Ssh, TheHostKeyIsPrivateAndTheSameOnEveryStart) {
  // A BBS without a key gets one on its first SSH start.
  std::string key = server_.path("SshHostKey");
  // remove only returns false when there is no such file, so this works whether or not the BBS
  // came with a key.
  std::filesystem::remove(key);
  startSsh();
  ASSERT_TRUE(server_.waitForLog("made the SSH host key"));
  struct stat status {};
  ASSERT_EQ(::stat(key.c_str(), &status), 0);
  // The mask drops the file type bits from st_mode; 0600 leaves reading and writing to the owner
  // alone.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  std::string before = readFile(key);
  ASSERT_TRUE(server_.stop());
  startSsh();
  EXPECT_EQ(readFile(key), before);
  std::string log = server_.log();
  std::size_t first = log.find("host key SHA256:");
  // The log covers both starts, so each one leaves a fingerprint. If even the first were missing,
  // npos + 1 wraps to 0 and this search fails as well, so the one assertion below covers both.
  std::size_t second = log.find("host key SHA256:", first + 1);
  ASSERT_NE(second, std::string::npos) << log;
  // Compared from the fingerprint to the end of its line, so that whatever stands before it on the
  // line plays no part.
  EXPECT_EQ(log.substr(first, log.find('\n', first) - first),
            log.substr(second, log.find('\n', second) - second));
  EXPECT_EQ(occurrences(log, "made the SSH host key"), 1u);
  auto client = sshCall(anna, password);
  EXPECT_TRUE(client->expect("Your choice: ", 20000)) << client->unread();
}

TEST_F(Ssh, UserNewSignsUpOnTheTerminalAndLogsOn) {
  startSsh({"--sign-up"});
  // No account is needed for "new": the password given here is arbitrary, and the sign-up
  // questions follow on the terminal.
  auto client = sshCall("new", "anything");
  ASSERT_TRUE(client->expect("Are you a new caller? (y/N) ", 20000)) << client->unread();
  client->send("y");
  ASSERT_TRUE(client->expect("Your full name: "));
  client->send("Sami Suora\r");
  // Sixty characters have to survive being typed twice, the log-on at the terminal, the stored
  // hash and the SSH log-on at the end.
  const std::string secret(60, 's');
  ASSERT_TRUE(client->expect("Choose a password: "));
  client->send(secret + "\r");
  ASSERT_TRUE(client->expect("The password again: "));
  client->send(secret + "\r");
  ASSERT_TRUE(client->expect("Where do you live: "));
  client->send("Kuopio\r");
  // The sign-up does not log the caller on by itself; the ordinary name and password prompts
  // follow, unlike a direct SSH log-on.
  ASSERT_TRUE(client->expect("Your name: "));
  client->send("Sami Suora\r");
  ASSERT_TRUE(client->expect("Password:"));
  client->send(secret + "\r");
  ASSERT_TRUE(client->expect("Your choice: ")) << client->unread();
  client->send("G");
  EXPECT_EQ(client->waitForExit(), 0);
  EXPECT_TRUE(PasswordHash::verify(secret, user("Sami Suora").passwordHash()));
  // And with his own name and password SSH lets him in directly.
  auto again = sshCall("Sami Suora", secret);
  EXPECT_TRUE(again->expect("Your choice: ", 20000)) << again->unread();
}

} // namespace
