// File transfers for telnet callers: the protocol program's bytes go through the node's telnet
// codec. A caller logs on to the demo BBS, builds a mail packet and takes it with rz on the
// caller's side of the connection, or sends a reply packet with sz.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/connections/serve/tests/ServerFixture.h"
#include "testkit/CallerSide.h"
#include "testkit/QwkReply.h"
#include "testkit/ServerProcess.h"
#include "testkit/TelnetTestClient.h"
#include "testkit/TempFolder.h"

namespace {

using CallerSide::commandOutput;
using CallerSide::runOnTheLine;

// Both tests need the same way in: server up, user logged on, door menu waiting for a choice. They
// part from there, one downloading with rz and one uploading with sz.
class TelnetTransfer : public serve_test::ServerTest {
protected:
  // The server started, and Anna Koivu logged on over telnet and in the door's menu.
  void annaInTheDoor(TelnetTestClient &client) {
    // A failed ASSERT leaves only the function it stands in. The wrapper here, and the one around
    // each call of annaInTheDoor, carries the stop on to the test itself.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(client.connect(server_.port()));
    ASSERT_TRUE(logOn(client, serve_test::anna));
    ASSERT_TRUE(client.send("M"));
    ASSERT_TRUE(client.expect("Make Your Choice: ", 20000)) << client.unread();
  }
};

TEST_F(TelnetTransfer, ACallerTakesAMailPacketWithZmodemThroughTheTelnetConnection) {
  TempFolder callerFolder("tvx-rz");
  const std::string &folder = callerFolder.path();
  TelnetTestClient client;
  ASSERT_NO_FATAL_FAILURE(annaInTheDoor(client));
  ASSERT_TRUE(client.send("P"));
  ASSERT_TRUE(client.expect("Download now?", 30000)) << client.unread();
  ASSERT_TRUE(client.send("Y"));
  // rz runs on the caller's side with its bytes passing through the client's telnet connection, so
  // both ends have to escape and unescape them alike.
  EXPECT_EQ(runOnTheLine(client, folder, {"rz", "--zmodem", "-b", "-q"}), 0) << server_.log();
  EXPECT_TRUE(client.expect("Download successful!", 20000)) << client.unread() << server_.log();
  EXPECT_TRUE(server_.waitForLog("QWK: Packet downloaded")) << server_.log();
  ASSERT_TRUE(client.expect("Press [Enter] to continue.")) << client.unread();
  client.send("\r");
  ASSERT_TRUE(client.expect("Make Your Choice: ")) << client.unread();
  client.send("X");
  EXPECT_TRUE(client.expect("Your choice: ")) << client.unread();
  client.send("G");
  EXPECT_TRUE(client.waitForClose());

  std::string packet = folder + "/TVXDEMO.QWK";
  ASSERT_TRUE(std::filesystem::exists(packet)) << server_.log();
  std::ifstream in(packet, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 0xFF is doubled on a telnet line. Without at least one in the packet, the transfer would
  // succeed even if the escaping did nothing.
  EXPECT_NE(bytes.find('\xFF'), std::string::npos) << "the packet carries the telnet escape byte";
  std::string listing = commandOutput("unzip -l '" + packet + "'");
  EXPECT_NE(listing.find("MESSAGES.DAT"), std::string::npos) << listing;
  EXPECT_NE(listing.find("CONTROL.DAT"), std::string::npos) << listing;
  EXPECT_EQ(commandOutput("unzip -tq '" + packet + "' >/dev/null 2>&1 && echo ok"), "ok\n");
  EXPECT_TRUE(server_.stop());
}

TEST_F(TelnetTransfer, ACallerSendsAReplyPacketWithZmodemThroughTheTelnetConnection) {
  TempFolder callerFolder("tvx-sz");
  const std::string &folder = callerFolder.path();
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before zip reads it.
  std::ofstream(folder + "/TVXDEMO.MSG", std::ios::binary)
      << qwkReplyFile({{1, "SYSOP", "ANNA KOIVU", "Over the wire", "Sent through telnet.\n"}});
  // The change of folder makes the archive hold the bare name TVXDEMO.MSG and no path. The result
  // is 0 only if both commands succeed.
  ASSERT_EQ(std::system(("cd '" + folder + "' && zip -q TVXDEMO.REP TVXDEMO.MSG").c_str()), 0);

  TelnetTestClient client;
  ASSERT_NO_FATAL_FAILURE(annaInTheDoor(client));
  ASSERT_TRUE(client.send("U"));
  // Takes in what the server sends after the U before sz gets the line.
  client.drain(500);
  EXPECT_EQ(runOnTheLine(client, folder, {"sz", "--zmodem", "-b", "-q", "TVXDEMO.REP"}), 0)
      << client.unread() << server_.log();
  EXPECT_TRUE(server_.waitForLog("transfer: received TVXDEMO.REP with Zmodem")) << server_.log();
  client.drain(2000);
  // A separate run of the host program lists the messages from the BBS folder, so the check is on
  // what was stored and not on what the caller saw. The 1 is the same number the reply carries in
  // its first field.
  std::string listed = commandOutput(std::string("'").append(hostProgram()) + "' messages --dir '" +
                                     server_.bbsDirectory() + "' 1 --text");
  EXPECT_NE(listed.find("Over the wire"), std::string::npos) << listed << client.unread();
  EXPECT_NE(listed.find("Sent through telnet."), std::string::npos) << listed;
  // The caller leaves from inside the door, without X and G, and the server still has to stop
  // properly.
  client.hangUp();
  EXPECT_TRUE(server_.stop());
}

} // namespace
