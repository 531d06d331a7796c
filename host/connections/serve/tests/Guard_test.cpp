// The server on the open internet: guessed passwords slowed and banned per address, the same
// work for unknown and known names, long passwords, and callers who try to hold a node.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "host/connections/serve/tests/ServerFixture.h"
#include "host/storage/users/PasswordHash.h"

namespace {

using namespace serve_test;

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Guard : public ServerTest {
protected:
  std::unique_ptr<TelnetTestClient> callFrom(const std::string &source,
                                             TelnetTestClient::Terminal terminal = {}) {
    auto client = std::make_unique<TelnetTestClient>(terminal);
    client->setAddresses("127.0.0.1", source);
    EXPECT_TRUE(client->connect(server_.port())) << source;
    return client;
  }

  // One wrong try at the name prompt; the milliseconds from the password to the answer, or -1
  // when no answer came (the call ended).
  static long long wrongTry(TelnetTestClient &client, const std::string &name) {
    if (!client.expect("Your name: ", 5000))
      return -1;
    client.send(name + "\r");
    if (!client.expect("Password:", 5000))
      return -1;
    long long sent = nowMs();
    client.send("not the password\r");
    if (!client.expect("Wrong name or password.", 5000))
      return -1;
    return nowMs() - sent;
  }

  static long long median(std::vector<long long> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
};

TEST_F(Guard, WrongPasswordsFromOneAddressAreSlowedThenBannedWhileAnotherAddressLogsOn) {
  start({"--fail-delay", "40", "--ban-after", "10", "--ban", "3"});
  // 30 guesses, three a call, each call at once after the last; the answers come later each
  // time, and the tenth failure bans the address.
  std::vector<long long> answers;
  int refusedCalls = 0;
  bool bannedInCall = false;
  for (int guess = 0; guess < 30;) {
    auto client = call();
    for (int inCall = 0; inCall < 3 && guess < 30; ++inCall, ++guess) {
      long long took = wrongTry(*client, anna);
      if (took < 0)
        break;
      answers.push_back(took);
    }
    if (client->text().find("Too many failed log-ons. Please call again later.") !=
        std::string::npos)
      bannedInCall = true;
    if (client->text().find("Too many failed log-ons from your address.") != std::string::npos)
      ++refusedCalls;
    client->hangUp();
    if (answers.size() >= 9 && refusedCalls > 0)
      break;
  }
  // The first nine failures were answered, each after the delay of its count: 40, 80, 160, 320,
  // 640 and then at most 640 ms.
  ASSERT_EQ(answers.size(), 9u);
  const long long delays[] = {40, 80, 160, 320, 640, 640, 640, 640, 640};
  for (std::size_t i = 0; i < answers.size(); ++i)
    EXPECT_GE(answers[i], delays[i]) << "failure " << i + 1;
  EXPECT_TRUE(bannedInCall);
  EXPECT_GE(refusedCalls, 1);

  // Another address logs on at once, with no delay of the banned one.
  auto other = callFrom("127.0.0.2");
  long long started = nowMs();
  ASSERT_TRUE(logOn(*other, anna));
  EXPECT_LT(nowMs() - started, 5000);
  other->send("G");
  EXPECT_TRUE(other->waitForClose());

  std::string log = server_.log();
  EXPECT_EQ(occurrences(log, "! Failed log-on as \"Anna Koivu\""), 10u) << log;
  EXPECT_EQ(occurrences(log, "address 127.0.0.1 banned for 3 seconds after 10 failed log-ons"), 1u)
      << log;
  EXPECT_NE(log.find("turned away: address banned after failed log-ons"), std::string::npos);
  // The ban ends by itself; then the address may call again.
  ASSERT_TRUE(server_.waitForLog("ban of address 127.0.0.1 ended", 10000)) << server_.log();
  auto again = call();
  ASSERT_TRUE(logOn(*again, anna));
}

TEST_F(Guard, UnknownAndKnownNamesTakeTheSameTime) {
  start({"--fail-delay", "0", "--ban-after", "0"});
  std::vector<long long> known, unknown;
  for (int round = 0; round < 4; ++round) {
    auto client = call();
    for (int inCall = 0; inCall < 3; ++inCall) {
      bool isKnown = (round + inCall) % 2 == 0;
      long long took = wrongTry(*client, isKnown ? anna : "Nobody Here At All");
      ASSERT_GE(took, 0);
      (isKnown ? known : unknown).push_back(took);
    }
    client->hangUp();
  }
  // A password hash takes tens of milliseconds; without one the unknown name would answer in
  // well under a tenth of the known name's time. Within a factor of three is the same work
  // (a sanitized build looks through the whole user base for an unknown name more slowly).
  long long knownMedian = median(known), unknownMedian = median(unknown);
  EXPECT_LE(knownMedian, unknownMedian * 3 + 2) << knownMedian << " " << unknownMedian;
  EXPECT_LE(unknownMedian, knownMedian * 3 + 2) << knownMedian << " " << unknownMedian;
}

TEST_F(Guard, ASixtyCharacterPasswordWorksThroughSignUpAndLogOn) {
  start({"--sign-up"});
  const std::string longPassword(60, 'k');
  const std::string tooLong(PasswordHash::maximumPasswordLength + 1, 'x');
  auto client = call();
  ASSERT_TRUE(client->expect("Are you a new caller? (y/N) "));
  client->send("y");
  ASSERT_TRUE(client->expect("Your full name: "));
  client->send("Pitka Salasana\r");
  ASSERT_TRUE(client->expect("Choose a password: "));
  client->send(tooLong + "\r");
  ASSERT_TRUE(client->expect("The password may have at most 128 characters."));
  ASSERT_TRUE(client->expect("Choose a password: "));
  client->send(longPassword + "\r");
  ASSERT_TRUE(client->expect("The password again: "));
  client->send(longPassword + "\r");
  ASSERT_TRUE(client->expect("Where do you live: "));
  client->send("Oulu\r");
  ASSERT_TRUE(client->expect("Now log on with your name and password."));
  ASSERT_TRUE(logOn(*client, "Pitka Salasana", longPassword));
  client->send("G");
  EXPECT_TRUE(client->waitForClose());
  EXPECT_TRUE(PasswordHash::verify(longPassword, user("Pitka Salasana").passwordHash()));
}

TEST_F(Guard, ACallerWhoDoesNotLogOnInTimeIsHungUp) {
  start({"--logon-time", "2", "--nodes", "1"});
  auto client = call();
  ASSERT_TRUE(client->expect("Your name: "));
  client->send("Anna");
  EXPECT_TRUE(client->expect("No log-on within 2 seconds. Good-bye.", 10000));
  EXPECT_TRUE(client->waitForClose(5000));
  ASSERT_TRUE(server_.waitForLog("node 1 > no log-on within 2 seconds: hung up"));
  ASSERT_TRUE(server_.waitForLog("node 1 > node process ended"));
  auto next = call();
  ASSERT_TRUE(logOn(*next, anna));
}

TEST_F(Guard, ACallerWhoStopsReadingIsHungUpWithinTheDrainLimitAndHisNodeIsFree) {
  // A welcome screen far larger than what the connection's buffers hold.
  std::string screen = server_.path("Screens/Welcome.ANS");
  std::string original = readFile(screen);
  { std::ofstream(screen, std::ios::binary | std::ios::trunc) << std::string(16 << 20, 'x'); }
  start({"--drain", "2", "--nodes", "1", "--idle", "0", "--logon-time", "0"});
  auto client = std::make_unique<TelnetTestClient>();
  client->setReceiveBuffer(4096);
  ASSERT_TRUE(client->connect(server_.port()));
  ASSERT_TRUE(client->expect("xxxxxxxx")); // the probe is answered; from here on nothing is read
  long long stopped = nowMs();
  ASSERT_TRUE(server_.waitForLog("seconds (the caller stopped reading): hung up", 20000))
      << server_.log();
  long long hungUp = nowMs() - stopped;
  EXPECT_GE(hungUp, 2000);
  ASSERT_TRUE(server_.waitForLog("node 1 > node process ended"));
  EXPECT_NE(server_.log().find("node 1 > output did not move for 2 seconds"), std::string::npos);

  { std::ofstream(screen, std::ios::binary | std::ios::trunc) << original; }
  auto next = call();
  ASSERT_TRUE(logOn(*next, anna));
}

TEST_F(Guard, AThousandIdleConnectionsFromOneAddressLeaveANodeForAnother) {
  start({"--nodes", "3", "--per-address", "2"});
  std::vector<std::unique_ptr<TelnetTestClient>> idle;
  for (int i = 0; i < 1000; ++i) {
    auto client = std::make_unique<TelnetTestClient>();
    ASSERT_TRUE(client->connect(server_.port())) << i;
    idle.push_back(std::move(client));
  }
  auto other = callFrom("127.0.0.2");
  ASSERT_TRUE(logOn(*other, anna));
  // The first two calls from 127.0.0.1 hold nodes 1 and 2 (they log the call after the probe).
  ASSERT_TRUE(server_.waitForLog("node 1 > call from 127.0.0.1:"));
  ASSERT_TRUE(server_.waitForLog("node 2 > call from 127.0.0.1:"));
  std::string log = server_.log();
  std::size_t served = 0;
  for (const char *node : {"node 1 > ", "node 2 > ", "node 3 > "})
    served += occurrences(log, std::string(node) + "call from 127.0.0.1:");
  EXPECT_EQ(served, 2u) << log;
  // The refusals are noted, not a line for each.
  EXPECT_GE(occurrences(log, "turned away: 2 calls at once from this address"), 1u) << log;
  EXPECT_LE(occurrences(log, "turned away: 2 calls at once from this address"), 2u) << log;
  // And a refused caller hears why.
  idle.back()->drain(200);
  EXPECT_NE(idle.back()->text().find("There are 2 calls from your address already."),
            std::string::npos);
}

TEST_F(Guard, TheServerListensOnIPv6) {
  server_.setListenAddress("::1");
  start();
  auto client = std::make_unique<TelnetTestClient>();
  client->setAddresses("::1", "");
  ASSERT_TRUE(client->connect(server_.port()));
  ASSERT_TRUE(logOn(*client, anna));
  EXPECT_TRUE(server_.waitForLog("node 1 > call from [::1]:"));
}

} // namespace
