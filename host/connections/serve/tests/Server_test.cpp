// The whole server on loopback: a demo BBS, the server process, scripted telnet callers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/CallerLogRecord.h"
#include "common/Date.h"
#include "host/connections/serve/tests/ServerFixture.h"
#include "host/core/BbsFolder.h"
#include "host/storage/users/PasswordHash.h"
#include "host/storage/users/UserBase.h"

namespace {

using namespace serve_test;

// Gives these tests their suite name. The fixture makes the board before each test but leaves
// start() to the test, which can therefore choose the server's words or change the board's files
// first.
class Server : public ServerTest {};

TEST_F(Server, ACallIsLoggedOnServedAndRecordedWithNodeAndSpeed) {
  start();
  // The demo board may already hold calls, so the test compares with the counts taken before its
  // own call.
  std::size_t callsBefore = callerLog().size();
  std::uint32_t logOnsBefore = user(anna).calls();
  TelnetTestClient::Terminal terminal;
  terminal.speed = 57600;
  auto client = call(terminal);
  ASSERT_TRUE(logOn(*client, anna));
  EXPECT_TRUE(client->serverEchoes());
  EXPECT_TRUE(client->binaryFromServer());
  EXPECT_NE(client->text().find("Horavex - the time bank"), std::string::npos);
  ASSERT_TRUE(client->send("G"));
  EXPECT_TRUE(client->waitForClose());

  // The caller sees the line close before the node is necessarily done. Once the server logs the
  // end of the node process, that process can write nothing more, and the caller log and user
  // record can be read.
  ASSERT_TRUE(server_.waitForLog("node 1 > node process ended with code 0"));
  std::vector<CallerLogRecord> log = callerLog();
  ASSERT_EQ(log.size(), callsBefore + 1);
  EXPECT_EQ(log.back().name(), anna);
  EXPECT_EQ(log.back().node(), 1);
  EXPECT_EQ(log.back().speed(), 57600);
  EXPECT_EQ(user(anna).calls(), logOnsBefore + 1);
  std::string hostLog = server_.log();
  EXPECT_NE(hostLog.find("node 1 > call from 127.0.0.1:"), std::string::npos) << hostLog;
  EXPECT_NE(hostLog.find("node 1 > Anna Koivu logged on"), std::string::npos) << hostLog;
  EXPECT_NE(hostLog.find("node 1 > Anna Koivu logged off"), std::string::npos) << hostLog;
  EXPECT_TRUE(server_.stop());
}

TEST_F(Server, ACallerWhoTellsNoSpeedIsLoggedWithTheDefault) {
  // The terminal is left at its defaults and reports no speed, so the record must show the value
  // of --speed.
  start({"--speed", "33600"});
  auto client = call();
  ASSERT_TRUE(logOn(*client, anna));
  client->send("G");
  EXPECT_TRUE(client->waitForClose());
  ASSERT_TRUE(server_.waitForLog("node process ended"));
  EXPECT_EQ(callerLog().back().speed(), 33600);
}

TEST_F(Server, NodesAreNumberedFromOneAndCallersPastTheLastHearTheLinesAreBusy) {
  start({"--nodes", "2"});
  auto first = call();
  // Waiting for the prompt makes sure this call has its node before the next one dials; otherwise
  // it would be open which of them gets node 1.
  ASSERT_TRUE(first->expect("Your name: "));
  auto second = call();
  ASSERT_TRUE(second->expect("Your name: "));
  auto third = call();
  EXPECT_TRUE(third->expect("All 2 lines are busy. Please call again later."));
  EXPECT_TRUE(third->waitForClose());

  first->hangUp();
  // A hang-up alone does not free the node at once. A fourth call made before the node process has
  // ended could still find both lines busy.
  ASSERT_TRUE(server_.waitForLog("node 1 > node process ended"));
  auto fourth = call();
  ASSERT_TRUE(fourth->expect("Your name: "));
  std::string log = server_.log();
  // Node 1 served the first and the fourth call, node 2 only the second; the third was turned away
  // without a node.
  EXPECT_EQ(occurrences(log, "node 1 > call from"), 2u) << log;
  EXPECT_EQ(occurrences(log, "node 2 > call from"), 1u) << log;
  EXPECT_EQ(occurrences(log, "turned away: all nodes busy"), 1u) << log;
}

TEST_F(Server, ThreeFailedTriesEndTheCall) {
  // A short first wait keeps the test quick. With the guard's doubling, three failures wait 50,
  // 100 and 200 ms, where the default of 1000 would make it 1, 2 and 4 seconds.
  start({"--fail-delay", "50"});
  auto client = call();
  const char *names[] = {anna, "Nobody Here", anna};
  for (const char *name : names) {
    ASSERT_TRUE(client->expect("Your name: "));
    client->send(std::string(name) + "\r");
    // The unknown name is asked for a password too and gets the same refusal, so the caller cannot
    // tell from the answers which names exist.
    ASSERT_TRUE(client->expect("Password:"));
    client->send("wrong\r");
    ASSERT_TRUE(client->expect("Wrong name or password."));
  }
  EXPECT_TRUE(client->expect("Too many failed tries. Good-bye."));
  EXPECT_TRUE(client->waitForClose());
  // Code 1 marks a call that ended without a log-on; calls that were served end with code 0.
  ASSERT_TRUE(server_.waitForLog("node process ended with code 1"));
  // Anna's name is logged; a name that is none of the user base's may be a password.
  EXPECT_EQ(occurrences(server_.log(), "! Failed log-on as \"Anna Koivu\""), 2u);
  EXPECT_EQ(occurrences(server_.log(), "! Failed log-on with an unknown name"), 1u);
  EXPECT_EQ(server_.log().find("Nobody Here"), std::string::npos);
  EXPECT_EQ(server_.log().find("wrong"), std::string::npos); // no password in the log
}

TEST_F(Server, ANewCallerSignsUpWithAHashedPasswordAndLogsOn) {
  start({"--sign-up"});
  auto client = call();
  ASSERT_TRUE(client->expect("Are you a new caller? (y/N) ")) << client->unread();
  client->send("y");
  ASSERT_TRUE(client->expect("Your full name: "));
  client->send(std::string(anna) + "\r");
  ASSERT_TRUE(client->expect("That name is taken."));
  ASSERT_TRUE(client->expect("Your full name: "));
  client->send("Pekka Uusi\r");
  ASSERT_TRUE(client->expect("Choose a password: "));
  client->send("sekret99\r");
  ASSERT_TRUE(client->expect("The password again: "));
  // One character differs from the first entry, which must bring back the first password question
  // and not only the second.
  client->send("sekret98\r");
  ASSERT_TRUE(client->expect("The two passwords differ."));
  ASSERT_TRUE(client->expect("Choose a password: "));
  client->send("sekret99\r");
  ASSERT_TRUE(client->expect("The password again: "));
  client->send("sekret99\r");
  ASSERT_TRUE(client->expect("Where do you live: "));
  client->send("Oulu\r");
  ASSERT_TRUE(client->expect("Now log on with your name and password."));
  // Searches for the part that both typed passwords share, so an echo of either would be found.
  // This has to come before the log-on below, while the text holds only the sign-up.
  EXPECT_EQ(client->text().find("sekret"), std::string::npos); // typed as stars
  // Signing up does not log the caller on; he goes through the ordinary prompts with his new
  // password. That is why his record counts one call afterwards.
  ASSERT_TRUE(logOn(*client, "Pekka Uusi", "sekret99"));
  client->send("G");
  EXPECT_TRUE(client->waitForClose());
  ASSERT_TRUE(server_.waitForLog("node process ended"));

  BbsUser pekka = user("Pekka Uusi");
  EXPECT_EQ(pekka.level(), 10); // the lowest level of the demo's table
  EXPECT_EQ(pekka.location(), "Oulu");
  EXPECT_EQ(pekka.calls(), 1u);
  // The record keeps a hash, so the password can only be checked against it. The loop below looks
  // for the plain text in the user files and the host log.
  EXPECT_TRUE(PasswordHash::verify("sekret99", pekka.passwordHash()));
  for (const char *file : {"Users.Tvx", "UsersTx.Bbs", "Tvxhost.Log"})
    EXPECT_EQ(readFile(server_.path(file)).find("sekret99"), std::string::npos) << file;
  EXPECT_NE(server_.log().find("new caller Pekka Uusi signed up"), std::string::npos);
}

TEST_F(Server, WithoutSignUpNoCallerIsAskedWhetherNew) {
  start();
  auto client = call();
  ASSERT_TRUE(client->expect("Your name: "));
  // The name prompt has arrived by now, and the sign-up question would have come before it, so its
  // absence is certain.
  EXPECT_EQ(client->text().find("new caller"), std::string::npos);
}

TEST_F(Server, ACallerWhoTypesNothingIsHungUpAndTheCallStillRecorded) {
  start({"--idle", "2"});
  std::size_t callsBefore = callerLog().size();
  auto client = call();
  ASSERT_TRUE(logOn(*client, anna));
  // Much longer than the 2 idle seconds, to leave room for the log-off on a slow machine.
  EXPECT_TRUE(client->waitForClose(15000));
  ASSERT_TRUE(server_.waitForLog("node process ended"));
  std::string log = server_.log();
  EXPECT_NE(log.find("node 1 > no key for 2 seconds: hung up"), std::string::npos) << log;
  EXPECT_NE(log.find("Anna Koivu logged off"), std::string::npos) << log;
  EXPECT_EQ(callerLog().size(), callsBefore + 1);
}

TEST_F(Server, TheProbeSetsTheCallersTerminalFlags) {
  start();
  struct Case {
    bool ansi, rip;
    bool graphics;
    const char *logged;
  };
  // Graphics follow from ANSI; RIPscrip is tried only together with it. The last column is the
  // start of the log line, which ends with the terminal's type.
  const Case cases[] = {
      {false, false, false, "plain terminal"},
      {true, false, true, "ANSI terminal"},
      {true, true, true, "RIPscrip 015400 terminal"},
  };
  int calls = 0;
  for (const Case &c : cases) {
    TelnetTestClient::Terminal terminal;
    terminal.ansi = c.ansi;
    terminal.rip = c.rip;
    terminal.type = "TESTTERM";
    auto client = call(terminal);
    ASSERT_TRUE(logOn(*client, anna));
    client->send("G");
    EXPECT_TRUE(client->waitForClose());
    ++calls;
    ASSERT_TRUE(server_.waitForLog(std::string(c.logged) + " TESTTERM"));
    ASSERT_TRUE(server_.waitForLog("Anna Koivu logged off"));
    // All three calls write to the same log, so from the second on an earlier call's line is
    // already there. Counting them makes sure that this call's own process has ended: the third
    // call needs three lines. Only then is the user record read.
    for (int wait = 0; wait < 100 && occurrences(server_.log(), "node process ended") <
                                         static_cast<std::size_t>(calls);
         ++wait)
      server_.waitForLog("\n", 50);
    EXPECT_EQ(user(anna).record().hasGraphics(), c.graphics) << c.logged;
  }
}

TEST_F(Server, AHangUpInsideAPluginRunsTheHandlerAndExitEntryAndSavesTheRecord) {
  // The probe takes the place of the mail door's module before the server starts, so the M key of
  // the main menu opens the probe.
  std::filesystem::copy_file(buildDirectory() + "/modules/serve_hangup_probe.so",
                             server_.path("mailpack.so"),
                             std::filesystem::copy_options::overwrite_existing);
  start();
  auto client = call();
  ASSERT_TRUE(logOn(*client, anna));
  client->send("M");
  ASSERT_TRUE(client->expect("probe ready"));
  client->send("A");
  // The log line proves that the plugin has read the key and is running. Hanging up any earlier
  // could end the call outside it, and the test would show nothing.
  ASSERT_TRUE(server_.waitForLog("hang-up probe: key A"));
  client->hangUp();
  // A hang-up inside a plugin is an orderly end, hence code 0. The wait also makes sure that the
  // log and the record are complete before they are checked.
  ASSERT_TRUE(server_.waitForLog("node 1 > node process ended with code 0"));
  expectProbeLeftEarly();
}

TEST_F(Server, ACallerWithTodaysTimeUsedUpIsLoggedOffAtOnce) {
  {
    // The inner block ends this UserBase before start(), so the server first opens the user file
    // after the change has been made.
    UserBase base{BbsFolder(server_.bbsDirectory())};
    int number = base.find(anna);
    BbsUser record;
    ASSERT_TRUE(base.read(number, record));
    record.setLastCallDate(Date(DayNumber(-1)));
    record.setMinutesToday(60); // Anna's level allows 60 minutes a day
    ASSERT_TRUE(base.write(number, record));
  }
  start();
  auto client = call();
  // The fixture's logOn() cannot be used here, as it waits for the main menu's prompt, which this
  // caller never gets.
  ASSERT_TRUE(client->expect("Your name: "));
  client->send(std::string(anna) + "\r");
  client->expect("Password:");
  client->send(std::string(password) + "\r");
  // The password is right, so it is the time check that ends the call, and it does so before the
  // main menu is shown.
  EXPECT_TRUE(client->expect("Your time for today is used up."));
  EXPECT_TRUE(client->waitForClose());
  EXPECT_EQ(client->text().find("Main menu"), std::string::npos);
}

TEST_F(Server, TheWindowSizeSetsWhereTheMorePromptComes) {
  start();
  struct Case {
    int rows;
    bool more;
  };
  // The list that L shows is longer than 8 rows but fits on 60, so only the short window has to
  // stop for the prompt.
  for (Case c : {Case{8, true}, Case{60, false}}) {
    TelnetTestClient::Terminal terminal;
    terminal.rows = c.rows;
    auto client = call(terminal);
    ASSERT_TRUE(logOn(*client, anna));
    client->skipAll();
    client->send("L");
    if (c.more) {
      EXPECT_TRUE(client->expect("More ", 5000)) << client->unread();
      // One key has to carry the list to its end, as the test answers no further prompt before "to
      // continue.".
      client->send("=");
    }
    ASSERT_TRUE(client->expect("to continue.")) << client->unread();
    if (!c.more) {
      // Looked for only after the list has ended, when a prompt in any part of it would already
      // have been received.
      EXPECT_EQ(client->text().find("More "), std::string::npos);
    }
    client->hangUp();
  }
}

} // namespace

namespace {

using namespace serve_test;

class Window : public ServerTest {};

TEST_F(Window, ANarrowCallerGetsTheMainMenuWrappedToHisWidth) {
  start();
  struct Case {
    int columns;
    bool wrapped;
  };
  for (Case c : {Case{40, true}, Case{80, false}}) {
    TelnetTestClient::Terminal terminal;
    terminal.columns = c.columns;
    auto client = call(terminal);
    ASSERT_TRUE(logOn(*client, anna));
    std::string text = client->text();
    // The last menu in the text, up to its prompt, is measured; whatever came before it may have
    // other widths.
    std::size_t menu = text.rfind("Main menu");
    ASSERT_NE(menu, std::string::npos);
    std::string lines = text.substr(menu, text.rfind("Your choice: ") - menu);
    std::size_t longest = 0;
    // Finds the longest line, stepping over each CR LF. For "ab\r\ncde" the lines run from 0 to 2
    // and from 4 to 7, so the longest is 3; a last line without CR LF ends with the text.
    for (std::size_t start = 0, end; start < lines.size(); start = end + 2) {
      end = lines.find("\r\n", start);
      if (end == std::string::npos)
        end = lines.size();
      longest = std::max(longest, end - start);
    }
    if (c.wrapped) {
      // One less than the 40 columns, so the last column stays empty.
      EXPECT_LE(longest, 39u) << lines;
      // Proves that the line was broken between words and goes on indented, not merely cut off at
      // the width.
      EXPECT_NE(lines.find("\r\n      left of today"), std::string::npos) << lines;
    } else {
      // Without this check the narrow case could pass simply because the menu had no line long
      // enough to wrap.
      EXPECT_GT(longest, 39u) << lines;
    }
    client->hangUp();
  }
}

TEST_F(Window, ATerminalThatAnswersNoAnsiQueryGetsNoColourOrCursorCodes) {
  start();
  for (bool ansi : {false, true}) {
    TelnetTestClient::Terminal terminal;
    terminal.ansi = ansi;
    auto client = call(terminal);
    ASSERT_TRUE(logOn(*client, anna));
    client->send("L");
    ASSERT_TRUE(client->expect("to continue.")) << client->unread();
    // After the probe's own queries the plain terminal sees no escape sequence at all.
    std::string received = client->received();
    // ESC [ 6 n asks the terminal for its cursor position. It is four bytes long, so the search
    // below starts 4 further on, just behind the query.
    std::size_t afterProbe = received.find("\x1b[6n");
    ASSERT_NE(afterProbe, std::string::npos);
    bool codes = received.find("\x1b[", afterProbe + 4) != std::string::npos;
    // Works both ways: the plain terminal must get no codes, and the ANSI one must get some, or
    // the test would also pass on a server that never sends any.
    EXPECT_EQ(codes, ansi) << (ansi ? "ANSI" : "plain");
    EXPECT_NE(client->text().find("Your choice: "), std::string::npos);
    client->hangUp();
  }
}

} // namespace
