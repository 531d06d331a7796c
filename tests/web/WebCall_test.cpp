// A caller in a real browser: `tvxhost serve --web` on a demo BBS, headless chromium on its page.
// The caller logs on, looks at Lastcall, deposits in the time bank, opens a Usegraph chart and
// takes a mail packet and sends a reply with Mailpack, then closes the tab. The bank screen and
// the chart are compared cell by cell with the same screens seen by a telnet caller at the same
// time; screenshots of both stay in the build folder (tests/web/artefacts).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/Date.h"
#include "host/connections/serve/tests/ServerFixture.h"
#include "host/terminal/Cp437.h"
#include "host/terminal/ScreenModel.h"
#include "qwk/PacketHeader.h"
#include "qwk/ReplyHeader.h"
#include "testkit/CallerSide.h"
#include "testkit/Program.h"
#include "testkit/QwkReply.h"
#include "testkit/TempFolder.h"
#include "tests/serve/BankAudit.h"
#include "tests/web/BrowserCaller.h"

namespace {

using namespace serve_test;

const std::vector<std::string> demoCallers = {"Sysop",       "Anna Koivu", "Mikko Laine",
                                              "Liisa Virta", "Olli Tammi", "Juha Niemi"};

// The time left of a call goes down by a minute as soon as its first second has passed: both
// callers look at the bank after that second and well within their first minute, so both see the
// same minutes.
void pastTheFirstSecond() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
}

std::string artefacts() {
  std::string folder = buildDirectory() + "/tests/web/artefacts";
  std::filesystem::create_directories(folder);
  return folder;
}

// The 80x25 screen a telnet caller has after everything he received, row by row as UTF-8.
std::vector<std::string> telnetScreen(const TelnetTestClient &client) {
  ScreenModel screen;
  screen.feed(client.received());
  std::vector<std::string> rows;
  for (int row = 1; row <= ScreenModel::rows; ++row)
    rows.push_back(cp437TextToUtf8(screen.row(row)));
  return rows;
}

std::string joined(const std::vector<std::string> &rows) {
  std::string text;
  for (const std::string &row : rows)
    text += row + "\n";
  return text;
}

// Every cell of the two screens: the rows that differ, with both versions.
std::string differences(const std::vector<std::string> &web,
                        const std::vector<std::string> &telnet) {
  std::string report;
  if (web.size() != telnet.size())
    report += "the browser has " + std::to_string(web.size()) + " rows, telnet " +
              std::to_string(telnet.size()) + "\n";
  for (std::size_t row = 0; row < web.size() && row < telnet.size(); ++row)
    if (web[row] != telnet[row])
      report += "row " + std::to_string(row + 1) + "\n  web:    [" + web[row] + "]\n  telnet: [" +
                telnet[row] + "]\n";
  return report;
}

// A reply packet as a QWK reader makes it (one reply from Anna Koivu to the sysop), zipped as
// TVXDEMO.REP.
bool writeReplyPacket(const std::string &folder, int area, const std::string &subject,
                      const std::string &body) {
  std::string packet = qwkReplyFile({{area, "Sysop", "Anna Koivu", subject, body}});
  std::filesystem::create_directories(folder + "/reply");
  std::ofstream(folder + "/reply/TVXDEMO.MSG", std::ios::binary) << packet;
  std::string zip =
      "cd '" + folder + "/reply' && zip -q -j '" + folder + "/TVXDEMO.REP' TVXDEMO.MSG";
  return std::system(zip.c_str()) == 0;
}

class WebCall : public ServerTest {
protected:
  void SetUp() override {
    std::string why;
    if (BrowserCaller::driverPath(why).empty() || BrowserCaller::chromiumPath(why).empty())
      GTEST_SKIP() << why;
    for (const char *program : {"zip", "unzip"})
      if (!haveProgram(program))
        GTEST_SKIP() << program << " is not installed";
    ServerTest::SetUp();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.webPort()) + "/"; }

  // The browser's screen once it has stopped changing (bounded).
  static std::vector<std::string> settled(BrowserCaller &browser) {
    std::vector<std::string> last = browser.grid();
    for (int round = 0; round < 20; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      std::vector<std::string> now = browser.grid();
      if (now == last)
        return now;
      last = now;
    }
    return last;
  }

  // Both screens side by side in the artefacts, and the browser's as a picture.
  static void keep(const std::string &name, BrowserCaller &browser,
                   const std::vector<std::string> &web, const std::vector<std::string> &telnet) {
    std::string folder = artefacts();
    EXPECT_TRUE(browser.screenshot(folder + "/" + name + ".png")) << browser.error();
    std::ofstream(folder + "/" + name + "-web.txt") << joined(web);
    std::ofstream(folder + "/" + name + "-telnet.txt") << joined(telnet);
  }
};

TEST_F(WebCall, ABrowserCallerUsesEveryPluginAndTheTabClosedIsAHangUp) {
  start({"--web", "127.0.0.1:0", "--fail-delay", "0"});
  std::size_t callsBefore = callerLog().size();
  BankAudit before(server_.bbsDirectory(), demoCallers);
  std::uint16_t balanceBefore = before.accounts().at(anna).timeBalance;
  std::uint32_t depositedBefore =
      before.movements().count(anna) != 0 ? before.movements().at(anna).time.deposited : 0;

  // The telnet caller sees the screens first and stays on line, so nothing changes the caller
  // log or the account until the browser has seen them too.
  auto telnet = call();
  ASSERT_TRUE(logOn(*telnet, anna));
  pastTheFirstSecond();
  ASSERT_TRUE(telnet->send("H") && telnet->expect("to continue") && telnet->send("\r"));
  ASSERT_TRUE(telnet->expect("Select ([?] = Help)"));
  telnet->drain(400);
  std::vector<std::string> telnetBank = telnetScreen(*telnet);
  ASSERT_TRUE(telnet->send("Q") && telnet->expect("Your choice: "));
  ASSERT_TRUE(telnet->send("U") && telnet->expect("Press [Enter] to continue."));
  telnet->drain(400);
  std::vector<std::string> telnetChart = telnetScreen(*telnet);
  ASSERT_TRUE(telnet->send("\r") && telnet->expect("Your choice: "));

  BrowserCaller browser;
  std::string error;
  ASSERT_TRUE(browser.open(url(), error)) << error;
  EXPECT_EQ(browser.title(), "Talvenix Demo BBS");
  ASSERT_TRUE(browser.waitFor("Your name:")) << browser.error();
  ASSERT_TRUE(browser.type("Anna Koivu\r") && browser.waitFor("Password:")) << browser.error();
  ASSERT_TRUE(browser.type("caller\r") && browser.waitFor("Your choice:")) << browser.error();
  pastTheFirstSecond();

  // Lastcall lists the demo callers.
  ASSERT_TRUE(browser.type("L") && browser.waitFor("Press [Enter] to continue."))
      << browser.error();
  std::string lastCallers = joined(browser.grid());
  EXPECT_NE(lastCallers.find("║ Olli Tammi "), std::string::npos) << lastCallers;
  ASSERT_TRUE(browser.type("\r") && browser.waitFor("Your choice:")) << browser.error();

  // The bank: the same screen as on telnet, then a deposit of 10 minutes.
  ASSERT_TRUE(browser.type("H") && browser.waitFor("to continue")) << browser.error();
  ASSERT_TRUE(browser.type("\r") && browser.waitFor("Select ([?] = Help)")) << browser.error();
  std::vector<std::string> webBank = settled(browser);
  keep("bank", browser, webBank, telnetBank);
  EXPECT_EQ(differences(webBank, telnetBank), "");
  EXPECT_NE(joined(webBank).find("Account for Anna Koivu"), std::string::npos) << joined(webBank);
  ASSERT_TRUE(browser.type("D") && browser.waitFor("Time or KByte (T/K)?")) << browser.error();
  ASSERT_TRUE(browser.type("T") && browser.waitFor("Enter amount of time to deposit"))
      << browser.error();
  ASSERT_TRUE(browser.type("10\r") && browser.waitFor("Select ([?] = Help)")) << browser.error();
  ASSERT_TRUE(browser.type("Q") && browser.waitFor("Your choice:")) << browser.error();
  BankAudit afterDeposit(server_.bbsDirectory(), demoCallers);
  EXPECT_EQ(afterDeposit.accounts().at(anna).timeBalance, balanceBefore + 10)
      << "the deposit is in Users.Tvx";
  ASSERT_EQ(afterDeposit.movements().count(anna), 1u);
  EXPECT_EQ(afterDeposit.movements().at(anna).time.deposited, depositedBefore + 10)
      << "the deposit is in Horavex.Bin";
  for (const std::string &fault : afterDeposit.faults())
    ADD_FAILURE() << fault;

  // Usegraph: the chart of connect speeds, as on telnet.
  ASSERT_TRUE(browser.type("U") && browser.waitFor("Press [Enter] to continue."))
      << browser.error();
  std::vector<std::string> webChart = settled(browser);
  keep("usegraph", browser, webChart, telnetChart);
  EXPECT_EQ(differences(webChart, telnetChart), "");
  EXPECT_NE(joined(webChart).find("█"), std::string::npos) << joined(webChart);
  ASSERT_TRUE(browser.type("\r") && browser.waitFor("Your choice:")) << browser.error();

  // Mailpack: the packet as a browser download, opened here.
  std::string files = server_.path("browser");
  std::filesystem::create_directories(files + "/packet");
  ASSERT_TRUE(browser.type("M") && browser.waitFor("Make Your Choice:")) << browser.error();
  ASSERT_TRUE(browser.type("P") && browser.waitFor("Download now?", 20000)) << browser.error();
  std::string name;
  ASSERT_TRUE(browser.download("Y", files + "/TVXDEMO.QWK", name)) << browser.error();
  EXPECT_EQ(name, "TVXDEMO.QWK");
  ASSERT_TRUE(browser.waitFor("Download successful!")) << browser.error();
  ASSERT_EQ(
      std::system(("unzip -q -o '" + files + "/TVXDEMO.QWK' -d '" + files + "/packet'").c_str()),
      0);
  std::string messages = readWholeFile(files + "/packet/MESSAGES.DAT");
  ASSERT_GT(messages.size(), 128u);
  ASSERT_EQ(messages.size() % PacketHeader::blockSize, 0u);
  int count = 0;
  bool welcome = false;
  for (std::size_t at = PacketHeader::blockSize; at < messages.size();) {
    ReplyHeader header(reinterpret_cast<const uint8_t *>(messages.data() + at));
    ASSERT_TRUE(header.isIntact()) << "header at " << at;
    ASSERT_GE(header.textBlocks(), 1);
    welcome = welcome || std::string(header.subject().text()) == "Welcome to the demo BBS";
    ++count;
    at += static_cast<std::size_t>(header.textBlocks() + 1) * PacketHeader::blockSize;
    ASSERT_LE(at, messages.size());
  }
  EXPECT_TRUE(welcome) << "the packet holds the General area's first message";
  EXPECT_TRUE(server_.waitForLog("QWK: Packet downloaded (" + std::to_string(count) + " msgs)"))
      << server_.log();
  EXPECT_NE(readWholeFile(files + "/packet/CONTROL.DAT").find("Talvenix Demo BBS"),
            std::string::npos);
  ASSERT_TRUE(browser.type("\r") && browser.waitFor("Make Your Choice:")) << browser.error();

  // The reply packet through the page's file picker, posted in the General area.
  ASSERT_TRUE(writeReplyPacket(files, 1, "Sent from a browser", "Hello from the web page.\n"));
  ASSERT_TRUE(browser.type("U") && browser.waitFor("Begin Upload Now")) << browser.error();
  std::string status;
  ASSERT_TRUE(browser.upload(files + "/TVXDEMO.REP", status)) << browser.error();
  EXPECT_EQ(status, "TVXDEMO.REP uploaded (" +
                        std::to_string(std::filesystem::file_size(files + "/TVXDEMO.REP")) +
                        " bytes)");
  ASSERT_TRUE(browser.waitFor("To 'Sysop'", 20000)) << browser.error();
  std::string posted = CallerSide::commandOutput(hostProgram() + " messages --dir '" +
                                                 server_.bbsDirectory() + "' 1 --text");
  EXPECT_NE(posted.find("Sent from a browser"), std::string::npos) << posted;
  EXPECT_NE(posted.find("Hello from the web page."), std::string::npos) << posted;

  // The tab closed in the door's menu: a hang-up; the call is in the caller log.
  ASSERT_TRUE(browser.type("\r") && browser.waitFor("Make Your Choice:")) << browser.error();
  ASSERT_TRUE(browser.closeTab()) << browser.error();
  ASSERT_TRUE(server_.waitForLog("Anna Koivu logged off")) << server_.log();
  ASSERT_TRUE(server_.waitForLog("node 2 > node process ended with code 0")) << server_.log();
  std::vector<CallerLogRecord> log = callerLog();
  ASSERT_EQ(log.size(), callsBefore + 1);
  EXPECT_EQ(log.back().name(), anna);
  EXPECT_EQ(log.back().node(), 2);
  EXPECT_EQ(log.back().speed(), 115200);
  EXPECT_NE(server_.log().find("node 2 > call from 127.0.0.1:"), std::string::npos);

  ASSERT_TRUE(telnet->send("G"));
  EXPECT_TRUE(telnet->waitForClose());
  EXPECT_TRUE(server_.stop());
}

} // namespace
