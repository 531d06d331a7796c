// File transfers of the mail door in door mode: on a telnet socket handed over in DOOR32.SYS the
// protocol program's bytes go through the telnet relay; on a pty (DOOR.SYS) the program runs in
// the foreground of the caller's terminal. The caller's side runs lrzsz itself. A carrier loss
// during a transfer ends the transfer and the door, with the caller's record saved; an archiver
// never reads the caller's keys.
#include "host/connections/door/tests/DoorFixture.h"
#include "host/connections/door/tests/DoorProcess.h"
#include "testkit/CallerSide.h"
#include "testkit/Program.h"
#include "testkit/TelnetTestClient.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string doorSys(const std::string &name) {
  return "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\n" + name +
         "\r\nTampere\r\n\r\n\r\n\r\n20\r\n5\r\n12/19/26\r\n1800\r\n30\r\nGR\r\n25\r\n";
}

std::string door32(int handle, const std::string &name) {
  return "2\r\n" + std::to_string(handle) + "\r\n38400\r\nExample BBS 3.19\r\n17\r\n" + name +
         "\r\n" + name + "\r\n20\r\n30\r\n1\r\n1\r\n";
}

// Runs a caller's protocol program in folder on one end of a socket pair while the test relays
// between the other end and fd (the pty master, the board's side of the caller's line), until
// the program ends (bounded); its exit code, or -1 when it was stopped. The program does not sit
// on the pty itself, so its terminal settings never touch the door's line.
int runOnDescriptor(int fd, const std::string &folder, const std::vector<std::string> &argv) {
  auto copy = [](int from, int to) {
    char buffer[8192];
    ssize_t n = ::read(from, buffer, sizeof buffer);
    for (ssize_t done = 0; n > 0 && done < n;) {
      ssize_t written = ::write(to, buffer + done, static_cast<size_t>(n - done));
      if (written <= 0)
        return false;
      done += written;
    }
    return n > 0;
  };
  return CallerSide::runRelayed(
      folder, argv,
      [&](int own) {
        pollfd waiting[2] = {{fd, POLLIN, 0}, {own, POLLIN, 0}};
        if (poll(waiting, 2, 50) > 0) {
          if (waiting[0].revents & POLLIN)
            copy(fd, own);
          if (waiting[1].revents & POLLIN)
            copy(own, fd);
        }
        return true;
      },
      [&](int own, int) {
        // What the program wrote last still goes to the door.
        for (pollfd last{own, POLLIN, 0}; poll(&last, 1, 0) > 0 && copy(own, fd);) {
        }
      });
}

class DoorTransferTest : public DoorFixture {
protected:
  std::string caller; // the caller's own folder for rz and sz

  void SetUp() override {
    DoorFixture::SetUp();
    // A write to a program or door that has just gone fails; it must not end the test.
    signal(SIGPIPE, SIG_IGN);
    for (const char *program : {"rz", "sz", "zip", "unzip"})
      if (!haveProgram(program))
        GTEST_SKIP() << program << " is not installed";
    caller = root + "/caller";
    std::filesystem::create_directories(caller);
  }
  std::string errorsPath() const { return root + "/stderr.txt"; }
  std::string ledger() { return readFile(bbs + "/DoorLedger.Txt"); }
  std::string log() { return readFile(bbs + "/Door1.Log"); }
  bool waitForLog(const std::string &text) {
    for (int i = 0; i < 200; ++i) {
      if (log().find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::vector<std::string> words(const std::string &dropFile) {
    return {"--dir", bbs, "-D", dropFile, TVX_MAILPACK_MODULE};
  }
  // A reply packet for the demo board in the caller's folder: one reply to All in General.
  void makeReply(const std::string &subject, const std::string &zipOptions = "") {
    auto field = [](const std::string &text, size_t width) {
      return text.substr(0, width) + std::string(width - std::min(width, text.size()), ' ');
    };
    std::string text = "Sent from the door.\xE3";
    text += std::string(128 - text.size(), ' ');
    std::string reply = field("TVXDEMO", 128) + " " + field("1", 7) + "12-20-26" + "10:30" +
                        field("ALL", 25) + field("LIISA VIRTA", 25) + field(subject, 25) +
                        std::string(20, ' ') + field("2", 6) + "\xE1" + std::string("\x01\x00", 2) +
                        "   " + text;
    std::string build = root + "/build";
    std::filesystem::create_directories(build);
    writeFile(build + "/TVXDEMO.MSG", reply);
    std::filesystem::remove(caller + "/TVXDEMO.REP");
    ASSERT_EQ(std::system(("cd '" + build + "' && zip -q " + zipOptions + " '" + caller +
                           "/TVXDEMO.REP' TVXDEMO.MSG")
                              .c_str()),
              0);
  }
  // The caller's record as stored holds what the door wrote into it (its default packet limit).
  bool recordSaved(const std::string &name) {
    BbsUser user;
    return storedUser(name, user) && (user.data()[927] | user.data()[928] << 8) == 500;
  }
};

// Each transfer in a call of its own: what lrzsz sends after its session (a repeated closing
// frame when it missed the other side's last bytes) would reach the door's menu as keys.
TEST_F(DoorTransferTest, APtyDoorDownloadsWithRzAndUploadsWithSz) {
  writeFile(nodeFolder + "/DOOR.SYS", doorSys("Liisa Virta"));
  {
    DoorProcess door(DoorProcess::Link::Pty, words(nodeFolder + "/DOOR.SYS"), errorsPath());
    ASSERT_TRUE(door.waitFor("Make Your Choice: ", 10000)) << door.output();
    door.send("P");
    ASSERT_TRUE(door.waitFor("Download now?", 20000)) << door.output();
    door.send("Y");
    ASSERT_TRUE(door.waitFor("Starting download...")) << door.output();
    // What the door shows right after the transfer may go to rz, as it would to a caller's
    // terminal program still ending its session: the log tells.
    EXPECT_EQ(runOnDescriptor(door.line(), caller, {"rz", "--zmodem", "-b", "-q"}), 0);
    ASSERT_TRUE(waitForLog("QWK: Packet downloaded")) << door.output() << log();
    door.hangUp();
    EXPECT_EQ(door.exitCode(10000), 0);
  }
  EXPECT_EQ(std::system(("unzip -tq '" + caller + "/TVXDEMO.QWK' >/dev/null 2>&1").c_str()), 0);
  EXPECT_TRUE(recordSaved("Liisa Virta"));

  makeReply("From the pty door");
  DoorProcess door(DoorProcess::Link::Pty, words(nodeFolder + "/DOOR.SYS"), errorsPath());
  ASSERT_TRUE(door.waitFor("Make Your Choice: ", 10000)) << door.output();
  // The caller starts sz at once, as a terminal program does at the door's prompt.
  door.send("U");
  EXPECT_EQ(runOnDescriptor(door.line(), caller, {"sz", "--zmodem", "-b", "-q", "TVXDEMO.REP"}), 0);
  EXPECT_TRUE(waitForLog("QWK: Msg to 'All' in area 1")) << log();
  door.hangUp();
  EXPECT_EQ(door.exitCode(10000), 0);
  EXPECT_EQ(readFile(errorsPath()), "");
}

TEST_F(DoorTransferTest, ATelnetSocketDoorRelaysRzAndSz) {
  writeFile(nodeFolder + "/door32.sys", door32(DoorProcess::socketFd, "Liisa Virta"));
  {
    DoorProcess door(DoorProcess::Link::Socket, words(nodeFolder + "/door32.sys"), errorsPath());
    ASSERT_TRUE(door.started());
    TelnetTestClient client;
    client.adopt(door.line());
    ASSERT_TRUE(client.expect("Make Your Choice: ", 10000)) << client.unread();
    client.send("P");
    ASSERT_TRUE(client.expect("Download now?", 20000)) << client.unread();
    client.send("Y");
    ASSERT_TRUE(client.expect("Starting download...")) << client.unread();
    EXPECT_EQ(CallerSide::runOnTheLine(client, caller, {"rz", "--zmodem", "-b", "-q"}), 0);
    ASSERT_TRUE(waitForLog("QWK: Packet downloaded")) << log();
    client.hangUp();
    door.hangUp();
    EXPECT_EQ(door.exitCode(10000), 0);
  }
  EXPECT_EQ(std::system(("unzip -tq '" + caller + "/TVXDEMO.QWK' >/dev/null 2>&1").c_str()), 0);
  std::string packet = readFile(caller + "/TVXDEMO.QWK");
  EXPECT_NE(packet.find('\xFF'), std::string::npos) << "the packet carries the telnet escape byte";

  makeReply("From the socket door");
  DoorProcess door(DoorProcess::Link::Socket, words(nodeFolder + "/door32.sys"), errorsPath());
  TelnetTestClient client;
  client.adopt(door.line());
  ASSERT_TRUE(client.expect("Make Your Choice: ", 10000)) << client.unread();
  client.send("U");
  ASSERT_TRUE(client.expect("Begin Upload Now...")) << client.unread();
  EXPECT_EQ(CallerSide::runOnTheLine(client, caller, {"sz", "--zmodem", "-b", "-q", "TVXDEMO.REP"}),
            0);
  EXPECT_TRUE(waitForLog("QWK: Msg to 'All' in area 1")) << log();
  client.hangUp();
  door.hangUp();
  EXPECT_EQ(door.exitCode(10000), 0);
  EXPECT_TRUE(recordSaved("Liisa Virta"));
  EXPECT_EQ(readFile(errorsPath()), "");
}

// The caller's line goes while the door's sz waits for the caller's receiver: the transfer and
// the door end at once, and the record is stored.
TEST_F(DoorTransferTest, CarrierLossDuringATransferEndsTheDoorWithTheRecordSaved) {
  for (DoorProcess::Link link : {DoorProcess::Link::Pty, DoorProcess::Link::Socket}) {
    bool socket = link == DoorProcess::Link::Socket;
    SCOPED_TRACE(socket ? "socket" : "pty");
    std::filesystem::remove(bbs + "/DoorLedger.Txt");
    std::string drop = socket ? nodeFolder + "/door32.sys" : nodeFolder + "/DOOR.SYS";
    std::filesystem::remove(nodeFolder + "/door32.sys");
    std::filesystem::remove(nodeFolder + "/DOOR.SYS");
    writeFile(drop, socket ? door32(DoorProcess::socketFd, "Anna Koivu") : doorSys("Anna Koivu"));
    DoorProcess door(link, words(drop), errorsPath());
    ASSERT_TRUE(door.waitFor("Make Your Choice: ", 10000)) << door.output();
    door.send("P");
    ASSERT_TRUE(door.waitFor("Download now?", 20000)) << door.output();
    door.send("Y");
    // sz's first header: the transfer program is on the line.
    ASSERT_TRUE(door.waitFor("B00000", 10000)) << door.output();
    door.hangUp();
    EXPECT_EQ(door.exitCode(15000), 0) << "the door ends";
    EXPECT_NE(ledger().find("ended hang-up"), std::string::npos) << ledger();
    EXPECT_TRUE(recordSaved("Anna Koivu"));
  }
}

// An archiver that asks for a password gets no terminal: the caller's keys never reach it.
TEST_F(DoorTransferTest, AnEncryptedReplyPacketFailsAtOnceWithoutReadingTheCallersKeys) {
  writeFile(nodeFolder + "/DOOR.SYS", doorSys("Liisa Virta"));
  DoorProcess door(DoorProcess::Link::Pty, words(nodeFolder + "/DOOR.SYS"), errorsPath());
  ASSERT_TRUE(door.waitFor("Make Your Choice: ", 10000)) << door.output();
  makeReply("Locked", "-P secret");
  door.send("U");
  EXPECT_EQ(runOnDescriptor(door.line(), caller, {"sz", "--zmodem", "-b", "-q", "TVXDEMO.REP"}), 0);
  // The caller types the password: it must reach nobody.
  door.send("secret\r");
  ASSERT_TRUE(waitForLog("pkunzip failed")) << log();
  door.hangUp();
  EXPECT_EQ(door.exitCode(10000), 0);
  EXPECT_EQ(door.output().find("password:"), std::string::npos) << door.output();
  EXPECT_NE(log().find("password"), std::string::npos) << log();
  EXPECT_EQ(log().find("QWK: Msg to"), std::string::npos) << log();
}

} // namespace
