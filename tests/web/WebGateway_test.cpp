// The web side of `tvxhost serve --web` without a browser: the page as served, the WebSocket's
// origin check, and web callers given nodes, turned away and hung up like telnet callers.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/HostConfig.h"
#include "host/connections/serve/tests/ServerFixture.h"
#include "testkit/Program.h"
#include "tests/web/WebSocketClient.h"

namespace {

using namespace serve_test;

// Starts the server with its web side on for each test and supplies the origin its own page would
// have.
class WebGateway : public ServerTest {
protected:
  // Port 0 lets the system pick a free port, so url and origin are known only after the start. The
  // caller's own options come first.
  void startWeb(std::vector<std::string> words = {}) {
    words.insert(words.end(), {"--web", "127.0.0.1:0", "--fail-delay", "0"});
    start(words);
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_.webPort()); }
};

TEST_F(WebGateway, ThePageIsServedWholeWithTheBbsNameAsItsTitle) {
  // The name is saved before the server starts. It holds &, < and > to show that the title is
  // escaped, while the apostrophe is expected unchanged.
  HostConfig config(server_.bbsDirectory().c_str());
  ASSERT_TRUE(config.load());
  config.setBbsName("Tom & Jerry's <BBS>");
  ASSERT_TRUE(config.save());
  startWeb();

  std::string answer = WebSocketClient::get(server_.webPort(), "/");
  // rfind() with position 0 looks at the start only, so this asks whether the answer begins with
  // the status line.
  ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer.substr(0, 300);
  std::string head = answer.substr(0, answer.find("\r\n\r\n"));
  EXPECT_NE(head.find("content-type: text/html; charset=utf-8"), std::string::npos) << head;
  EXPECT_NE(head.find("content-security-policy: default-src 'none';"), std::string::npos) << head;
  // The page begins behind the blank line, whose search text is 4 characters long.
  std::string page = answer.substr(answer.find("\r\n\r\n") + 4);
  EXPECT_NE(page.find("<title>Tom &amp; Jerry's &lt;BBS&gt;</title>"), std::string::npos);
  // Everything is in the page: the widget, its font, the script; nothing to fetch.
  EXPECT_NE(page.find("font/ttf;base64,AAEAAA"), std::string::npos);
  EXPECT_NE(page.find("new Terminal("), std::string::npos);
  // Only url(http is barred, so that a font embedded as a data URL may stay.
  for (const char *fetch : {"src=\"", "href=\"", "url(http", "@import"})
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;

  // The client sends the path as it stands, with the two dots still in it, so the server itself
  // has to refuse the step out of its folder.
  for (const char *path : {"/index.htm", "/../Users.Tvx", "/Users.Tvx"})
    EXPECT_EQ(WebSocketClient::get(server_.webPort(), path).rfind("HTTP/1.1 404", 0), 0u) << path;
}

TEST_F(WebGateway, AWebSocketFromAnotherSiteGetsNoNode) {
  startWeb();
  WebSocketClient stranger;
  std::string answer = stranger.connect(server_.webPort(), "http://elsewhere.example");
  // The head of a refused upgrade may have any status but 101, the switch to WebSocket.
  EXPECT_EQ(answer.find("101"), std::string::npos) << answer;
  EXPECT_TRUE(stranger.waitForClose());

  WebSocketClient caller;
  answer = caller.connect(server_.webPort(), origin());
  ASSERT_EQ(answer.rfind("HTTP/1.1 101", 0), 0u) << answer;
  EXPECT_TRUE(caller.expectOutput("Your name: ")) << caller.output();
  // By now the second caller has its prompt, so its call is in the log. A node given to the
  // stranger would have made this 2.
  EXPECT_EQ(occurrences(server_.log(), "call from 127.0.0.1:"), 1u) << server_.log();
}

TEST_F(WebGateway, AWebCallerLogsOnAndADroppedSocketIsAHangUp) {
  startWeb();
  // The log may hold earlier calls, so the test compares with the count before and expects one
  // more.
  std::size_t callsBefore = callerLog().size();
  WebSocketClient caller;
  ASSERT_EQ(caller.connect(server_.webPort(), origin()).rfind("HTTP/1.1 101", 0), 0u);
  ASSERT_TRUE(caller.expectOutput("Your name: ")) << caller.output();
  // Keys come as the widget sends them: Enter is CR.
  ASSERT_TRUE(caller.send('k', "Anna Koivu\r") && caller.expectOutput("Password:"));
  ASSERT_TRUE(caller.send('k', "caller\r") && caller.expectOutput("Your choice: "))
      << caller.output();
  // UTF-8 for the widget: the main menu's frame of the log-on screen.
  EXPECT_NE(caller.output().find("\xE2\x95\x94"), std::string::npos) << "a ╔ in UTF-8";
  // The socket goes without a WebSocket close frame, as when a connection drops.
  caller.hangUp();
  ASSERT_TRUE(server_.waitForLog("Anna Koivu logged off")) << server_.log();
  // The caller log is read only after the node process has ended, so the record of the call is
  // complete by then.
  ASSERT_TRUE(server_.waitForLog("node 1 > node process ended with code 0")) << server_.log();
  ASSERT_EQ(callerLog().size(), callsBefore + 1);
  EXPECT_EQ(callerLog().back().name(), anna);
  EXPECT_NE(server_.log().find("call from 127.0.0.1:"), std::string::npos);
  EXPECT_NE(server_.log().find(" by web (process "), std::string::npos) << server_.log();
}

TEST_F(WebGateway, ATabClosedInsideAPluginRunsItsHangUpHandlerAndStoresTheRecord) {
  // The probe takes the place of the module behind the M key, and must be there before the server
  // starts. Without overwrite_existing the copy would throw if the file exists.
  std::filesystem::copy_file(modulePath("serve_hangup_probe"), server_.path("mailpack.so"),
                             std::filesystem::copy_options::overwrite_existing);
  startWeb();
  WebSocketClient caller;
  ASSERT_EQ(caller.connect(server_.webPort(), origin()).rfind("HTTP/1.1 101", 0), 0u);
  ASSERT_TRUE(caller.expectOutput("Your name: "));
  // Name and password go in one message, so the second line is typed ahead of its prompt.
  ASSERT_TRUE(caller.send('k', "Anna Koivu\rcaller\r") && caller.expectOutput("Your choice: "));
  ASSERT_TRUE(caller.send('k', "M") && caller.expectOutput("probe ready")) << caller.output();
  ASSERT_TRUE(caller.send('k', "A"));
  // Waiting for the key in the log makes sure the probe is running and has read it when the line
  // drops.
  ASSERT_TRUE(server_.waitForLog("hang-up probe: key A"));
  caller.hangUp();
  ASSERT_TRUE(server_.waitForLog("node 1 > node process ended with code 0")) << server_.log();
  expectProbeLeftEarly();
}

TEST_F(WebGateway, WebAndTelnetCallersShareTheNodesAndTheLimits) {
  startWeb({"--nodes", "2", "--per-address", "0"});
  auto telnet = call();
  // Each caller waits for the name prompt before the next one connects. This fixes the order:
  // telnet has node 1 and the first tab node 2, as the log check at the end expects.
  ASSERT_TRUE(telnet->expect("Your name: "));
  WebSocketClient first;
  ASSERT_EQ(first.connect(server_.webPort(), origin()).rfind("HTTP/1.1 101", 0), 0u);
  ASSERT_TRUE(first.expectOutput("Your name: "));
  // Both nodes are taken: the next tab hears so and is closed.
  WebSocketClient second;
  // A full house still accepts the WebSocket: the refusal comes as screen text, followed by the
  // close. A foreign origin, by contrast, gets no 101 at all.
  ASSERT_EQ(second.connect(server_.webPort(), origin()).rfind("HTTP/1.1 101", 0), 0u);
  EXPECT_TRUE(second.expectOutput("All 2 lines are busy. Please call again later."))
      << second.output();
  EXPECT_TRUE(second.waitForClose());
  // Turning the third caller away must not disturb the one who holds a node.
  EXPECT_TRUE(first.isOpen());
  EXPECT_NE(server_.log().find("node 2 > call from 127.0.0.1:"), std::string::npos)
      << server_.log();
}

TEST_F(WebGateway, WrongPasswordsFromTheWebCountLikeAnyOthers) {
  startWeb({"--ban-after", "3", "--per-address", "0"});
  WebSocketClient caller;
  ASSERT_EQ(caller.connect(server_.webPort(), origin()).rfind("HTTP/1.1 101", 0), 0u);
  // Three rounds match --ban-after 3, so the last wrong password both ends this call and bans the
  // address.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(caller.expectOutput("Your name: ")) << caller.output();
    ASSERT_TRUE(caller.send('k', "Anna Koivu\rwrong\r"));
    ASSERT_TRUE(caller.expectOutput("Wrong name or password.")) << caller.output();
  }
  EXPECT_TRUE(caller.waitForClose());
  ASSERT_TRUE(server_.waitForLog("banned")) << server_.log();
  // A banned address is refused at once, on the web as on telnet.
  WebSocketClient again;
  // The ban is told over an accepted WebSocket too, so 101 is expected before the message.
  ASSERT_EQ(again.connect(server_.webPort(), origin()).rfind("HTTP/1.1 101", 0), 0u);
  EXPECT_TRUE(again.expectOutput("Too many failed log-ons from your address.")) << again.output();
  EXPECT_TRUE(again.waitForClose());
  // The ban earned on the web holds for telnet from the same address.
  auto telnet = call();
  EXPECT_TRUE(telnet->expect("Too many failed log-ons from your address."));
}

} // namespace
