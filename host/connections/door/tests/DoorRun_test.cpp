// Whole door calls: the door program in a child process on a pty or a socket pair, with the test
// module door_probe, on a demo BBS.
#include "host/connections/door/ModUserFile.h"
#include "host/connections/door/tests/DoorFixture.h"
#include "host/connections/door/tests/DoorProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <termios.h>
#include <vector>

namespace {

using namespace std::string_literals;

// Without TVX_BUILD_DIR the module is looked for below the current folder.
std::string probePath() {
  const char *build = std::getenv("TVX_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/modules/door_probe.so";
}

// Builds the eleven lines of a DOOR32.SYS. The board's user number (17) and the real name are
// fixed; the ledger check for "board user 17" rests on that. The alias is the name the door greets
// and stores the caller under.
std::string door32(int commType, int handle, const std::string &alias, int level, int minutes,
                   int emulation, int node) {
  return std::to_string(commType) + "\r\n" + std::to_string(handle) +
         "\r\n38400\r\nExample BBS 3.19\r\n17\r\nMikko L.\r\n" + alias + "\r\n" +
         std::to_string(level) + "\r\n" + std::to_string(minutes) + "\r\n" +
         std::to_string(emulation) + "\r\n" + std::to_string(node) + "\r\n";
}

// root, bbs and nodeFolder come from DoorFixture. Each test writes a drop file there, starts a
// door with words() and then compares the caller's record, the node's log, the ledger and the
// standard error file with what the call should have left.
class DoorRunTest : public DoorFixture {
protected:
  // The child truncates this file at each start, so it speaks for the latest door alone.
  std::string errorsPath() const { return root + "/stderr.txt"; }
  std::string log(int node) { return readFile(bbs + "/Door" + std::to_string(node) + ".Log"); }
  std::string ledger() { return readFile(bbs + "/DoorLedger.Txt"); }
  // The module's path goes last, after the options, so a test passes only the options it is about.
  std::vector<std::string> words(std::vector<std::string> options) {
    std::vector<std::string> all = {"--dir", bbs};
    all.insert(all.end(), options.begin(), options.end());
    all.push_back(probePath());
    return all;
  }
  // Gives -1 when no record is stored under the name, which no expected count equals.
  int32_t kbytesOf(const std::string &name) {
    BbsUser user;
    return storedUser(name, user) ? user.kbytesToday() : -1;
  }
};

TEST_F(DoorRunTest, ACallOverAPtyWithScriptedKeys) {
  writeFile(nodeFolder + "/door32.sys", door32(0, -1, "Mikko Laine", 60, 45, 1, 2));
  BbsUser before;
  ASSERT_TRUE(storedUser("Mikko Laine", before));
  // Taken before the door starts, because the call itself must raise the count by exactly one.
  uint32_t callsBefore = before.calls();
  DoorProcess door(DoorProcess::Link::Pty, words({"-D", nodeFolder, "--idle", "0"}), errorsPath());
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.waitFor("Hello Mikko Laine, level 60, 45 minutes, graphics 1, rip 0\r\n"))
      << door.output();
  // Raw mode: the host's CR LF goes out as it is, not as CR CR LF.
  EXPECT_EQ(door.output().find("\r\r\n"), std::string::npos);
  door.send("A");
  ASSERT_TRUE(door.waitFor("key A\r\n")) << door.output();
  door.send("Lhi there\r");
  ASSERT_TRUE(door.waitFor("[hi there]\r\n")) << door.output();
  door.send("M");
  ASSERT_TRUE(door.waitFor("marked\r\n"));
  // The probe banks 30 of the 45 minutes, so 15 are left. The same 30 comes back below as -30 in
  // MODUSER.DAT and in the ledger.
  door.send("T");
  ASSERT_TRUE(door.waitFor("left 15\r\n")) << door.output();
  door.send("B");
  ASSERT_TRUE(door.waitFor("red")) << door.output();
  EXPECT_NE(door.output().find("\xFF\xC4"), std::string::npos) << "CP437 by default, 0xFF single";
  // The drop file's node 2 works in its own folder of our BBS.
  door.send("F");
  EXPECT_TRUE(door.waitFor("base=C:\\Nodes\\2\\ current=" + bbs + "/Nodes/2\r\n")) << door.output();
  door.send("Q");
  ASSERT_TRUE(door.waitFor("bye\r\n"));
  EXPECT_EQ(door.exitCode(), 0);

  // The terminal is left as the door found it.
  struct termios settings {};
  // The parent keeps the slave side open, so the settings can still be read after the child has
  // ended.
  ASSERT_EQ(tcgetattr(door.ptySlave(), &settings), 0);
  EXPECT_NE(settings.c_lflag & ECHO, 0u);
  EXPECT_NE(settings.c_lflag & ICANON, 0u);

  BbsUser user;
  ASSERT_TRUE(storedUser("Mikko Laine", user));
  EXPECT_EQ(user.level(), 60);
  // 4321 is the mark that the key M leaves in the record; seeing it here shows that the plug-in's
  // change was stored.
  EXPECT_EQ(user.kbytesToday(), 4321);
  EXPECT_EQ(user.calls(), callsBefore + 1);
  EXPECT_EQ(readFile(nodeFolder + "/MODUSER.DAT"), ModUserFile::text(60, -30));
  EXPECT_NE(ledger().find("\tnode 2\tDOOR32.SYS\tMikko Laine\tboard user 17\tlevel 60 -> 60\t"
                          "minutes 45\tadded -30\tended normal\n"),
            std::string::npos)
      << ledger();
  EXPECT_NE(log(2).find("probe: exit entry"), std::string::npos) << log(2);
  EXPECT_EQ(log(2).find("probe: handler kind 7"), std::string::npos) << "no hang-up, no handler";
  EXPECT_EQ(readFile(errorsPath()), "");
}

TEST_F(DoorRunTest, ACallOverASocketSpeakingTelnet) {
  // Comm type 2 with descriptor 9: the number must be the one the child's socket end is moved to.
  // Node 4 decides which log is read below.
  writeFile(nodeFolder + "/door32.sys",
            door32(2, DoorProcess::socketFd, "Night Owl", 30, 20, 1, 4));
  DoorProcess door(DoorProcess::Link::Socket, words({"-D", nodeFolder + "/door32.sys"}),
                   errorsPath());
  ASSERT_TRUE(door.started());
  // The client negotiates as telnet clients do; none of it reaches the plug-in.
  door.send("\xFF\xFD\x01\xFF\xFB\x1F\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0"
            "\xFF\xFB\x18"s);
  // The bytes just sent offer a window of 80 (0x50) by 25 (0x19) and a terminal type. The s suffix
  // keeps the zero bytes in the string, which a plain C string would end at.
  ASSERT_TRUE(door.waitFor("Hello Night Owl, level 30, 20 minutes")) << door.output();
  // The line holds a, a doubled 0xFF that stands for one data byte, a negotiation to be taken out,
  // then b and telnet's CR NUL for Enter. The plug-in thus reads three bytes, and the 0xFF comes
  // back doubled. The literal is split before b because b is a hex digit and would join the
  // escape.
  door.send("La\xFF\xFF\xFF\xFB\x03"
            "b\r\0"s);
  ASSERT_TRUE(door.waitFor("[a\xFF\xFF"
                           "b]\r\n"))
      << door.output(); // 0xFF doubled on the wire
  door.send("B");
  ASSERT_TRUE(door.waitFor("\xFF\xFF\xC4")) << door.output();
  // Here time is given back: 20 minutes and 15 more make 35, and MODUSER.DAT carries +15.
  door.send("W");
  ASSERT_TRUE(door.waitFor("left 35\r\n")) << door.output();
  door.send("Q\r\n");
  ASSERT_TRUE(door.waitFor("bye"));
  EXPECT_EQ(door.exitCode(), 0);

  BbsUser user;
  ASSERT_TRUE(storedUser("Night Owl", user)) << "added to the user base";
  EXPECT_EQ(user.level(), 30);
  // A caller the door adds by itself has no password hash.
  EXPECT_TRUE(user.passwordHash().empty());
  EXPECT_EQ(readFile(nodeFolder + "/MODUSER.DAT"), ModUserFile::text(30, 15));
  EXPECT_NE(ledger().find("\tNight Owl\t"), std::string::npos) << ledger();
  EXPECT_NE(log(4).find("Night Owl (new) from DOOR32.SYS"), std::string::npos) << log(4);
  EXPECT_EQ(readFile(errorsPath()), "");
}

// However the line is lost, the door must end by itself with code 0, run the probe's handler and
// exit entry, and keep the change made with M before the loss.
TEST_F(DoorRunTest, CarrierLossMidPluginSavesTheRecordAndRunsTheHandler) {
  struct Case {
    const char *what;
    DoorProcess::Link link;
    bool spinning; // lost while the plug-in sends, not while it waits for a key
    int signal;    // 0: the connection closes
  } cases[] = {
      {"pty closed", DoorProcess::Link::Pty, false, 0},
      {"SIGHUP", DoorProcess::Link::Pty, false, SIGHUP},
      {"SIGTERM while sending", DoorProcess::Link::Pty, true, SIGTERM},
      {"socket closed: recv 0", DoorProcess::Link::Socket, false, 0},
      {"socket closed while sending", DoorProcess::Link::Socket, true, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Both files go before each round; otherwise the lines of an earlier case would satisfy the
    // checks of this one.
    std::remove((bbs + "/Door1.Log").c_str());
    std::remove((bbs + "/DoorLedger.Txt").c_str());
    bool socket = c.link == DoorProcess::Link::Socket;
    writeFile(nodeFolder + "/door32.sys", door32(socket ? 2 : 0, socket ? DoorProcess::socketFd : 0,
                                                 "Anna Koivu", 20, 30, 1, 1));
    DoorProcess door(c.link, words({"-D", nodeFolder}), errorsPath());
    ASSERT_TRUE(door.waitFor("Hello Anna Koivu")) << door.output();
    door.send("M");
    ASSERT_TRUE(door.waitFor("marked"));
    if (c.spinning) {
      door.send("S");
      // A hundred ticks show that the plug-in is well into its output before the line is cut.
      ASSERT_TRUE(door.waitFor("tick 100\r\n")) << door.output().substr(0, 200);
    }
    if (c.signal != 0)
      door.signal(c.signal);
    else
      door.hangUp();
    EXPECT_EQ(door.exitCode(), 0);
    EXPECT_EQ(kbytesOf("Anna Koivu"), 4321);
    EXPECT_NE(log(1).find("probe: handler kind 7"), std::string::npos) << log(1);
    EXPECT_NE(log(1).find("probe: exit entry"), std::string::npos) << log(1);
    EXPECT_NE(ledger().find("ended hang-up"), std::string::npos) << ledger();
    EXPECT_EQ(readFile(errorsPath()), "");
    // Puts the counter back to 0, so that the 4321 seen in the next round was stored by that
    // round.
    BbsUser reset;
    ASSERT_TRUE(storedUser("Anna Koivu", reset));
    UserBase base{BbsFolder(bbs)};
    int number = base.find("Anna Koivu");
    reset.setKbytesToday(0);
    ASSERT_TRUE(base.write(number, reset));
  }
}

// The door has loaded the record before this process changes it on disk. When the plug-in's change
// is stored, only what it changed may be written over, or the other node's work would be lost.
TEST_F(DoorRunTest, WhatAnotherNodeStoresDuringTheCallStays) {
  constexpr int timeBalanceOffset = 0x384;
  writeFile(nodeFolder + "/door32.sys", door32(0, 0, "Anna Koivu", 20, 30, 1, 1));
  DoorProcess door(DoorProcess::Link::Pty, words({"-D", nodeFolder}), errorsPath());
  ASSERT_TRUE(door.waitFor("Hello Anna Koivu")) << door.output();
  // Meanwhile this process (another node) moves her and gives her 30 minutes in the bank.
  UserBase base{BbsFolder(bbs)};
  int number = base.find("Anna Koivu");
  BbsUser other;
  ASSERT_TRUE(base.read(number, other));
  const std::uint8_t *field = other.data() + timeBalanceOffset;
  // The balance is a 16-bit number with its low byte first: 0x2C 0x01 is 300. Adding 30 gives 330,
  // written back as 0x4A 0x01.
  std::uint16_t balance = static_cast<std::uint16_t>(field[0] | field[1] << 8);
  other.setLocation("Elsewhere");
  other.data()[timeBalanceOffset] = static_cast<std::uint8_t>(balance + 30);
  other.data()[timeBalanceOffset + 1] = static_cast<std::uint8_t>((balance + 30) >> 8);
  ASSERT_TRUE(base.write(number, other));
  door.send("M"); // the plug-in's change, stored at once (HostUserChanged)
  ASSERT_TRUE(door.waitFor("marked")) << door.output();
  door.send("Q");
  ASSERT_TRUE(door.waitFor("bye")) << door.output();
  EXPECT_EQ(door.exitCode(), 0);

  BbsUser after;
  ASSERT_TRUE(storedUser("Anna Koivu", after));
  // One field from the plug-in and two from this process must all be there after the call.
  EXPECT_EQ(after.kbytesToday(), 4321);
  EXPECT_EQ(after.location(), "Elsewhere");
  EXPECT_EQ(after.data()[timeBalanceOffset] | after.data()[timeBalanceOffset + 1] << 8,
            balance + 30);
}

TEST_F(DoorRunTest, IdleCallerIsWarnedThenTheDoorCloses) {
  writeFile(nodeFolder + "/DOOR.SYS",
            "COM0:\r\n0\r\n8\r\n3\r\n0\r\nY\r\nY\r\nY\r\nY\r\nLiisa Virta\r\nTampere\r\n\r\n\r\n"
            "secret\r\n20\r\n5\r\n12/19/26\r\n1800\r\n30\r\nNG\r\n25\r\n");
  DoorProcess door(DoorProcess::Link::Pty, words({"-D", nodeFolder, "--idle", "2"}), errorsPath());
  ASSERT_TRUE(door.waitFor("Hello Liisa Virta, level 20, 30 minutes, graphics 0")) << door.output();
  ASSERT_TRUE(door.waitFor("Press a key soon, or the door closes.", 4000)) << door.output();
  // No key was ever sent, so the door has to close on its own.
  EXPECT_EQ(door.exitCode(4000), 0);
  // An ASCII caller gets no escape sequences.
  EXPECT_EQ(door.output().find('\x1b'), std::string::npos) << door.output();
  EXPECT_NE(ledger().find("\tDOOR.SYS\tLiisa Virta\t"), std::string::npos) << ledger();
  EXPECT_NE(ledger().find("ended idle"), std::string::npos) << ledger();
  EXPECT_NE(log(3).find("probe: handler kind 7"), std::string::npos) << log(3);
  EXPECT_EQ(log(3).find("secret"), std::string::npos) << "the password is never logged";
  EXPECT_EQ(ledger().find("secret"), std::string::npos);
}

TEST_F(DoorRunTest, TheTimeLimitEndsTheCall) {
  writeFile(nodeFolder + "/door32.sys", door32(0, -1, "Olli Tammi", 10, 45, 1, 1));
  // The option lowers the drop file's 45 minutes to 1, which the greeting already shows.
  DoorProcess door(DoorProcess::Link::Pty, words({"-D", nodeFolder, "-MAXTIME", "1"}),
                   errorsPath());
  ASSERT_TRUE(door.waitFor("Hello Olli Tammi, level 10, 1 minutes")) << door.output();
  door.send("T"); // the bank takes more than is left: nothing is left
  ASSERT_TRUE(door.waitFor("left 0\r\n")) << door.output();
  EXPECT_TRUE(door.waitFor("Your time in the door is up.\r\n")) << door.output();
  EXPECT_EQ(door.exitCode(), 0);
  // The probe asks for 30 minutes but only 1 is left, so -1 is recorded, not -30.
  EXPECT_NE(ledger().find("minutes 1\tadded -1\tended time-out"), std::string::npos) << ledger();
  EXPECT_NE(log(1).find("probe: handler kind 7"), std::string::npos) << log(1);
  EXPECT_EQ(readFile(nodeFolder + "/MODUSER.DAT"), ModUserFile::text(10, -1));
}

// Exit codes: 1 when the call cannot be set up, 2 when the words are not understood, 0 for help.
// The child creates stderr.txt before the door program starts, so the second case names a file
// that exists but is empty.
TEST_F(DoorRunTest, ProblemsAreToldOnStandardOutputAndLoggedNeverOnStandardError) {
  struct Case {
    const char *what;
    std::vector<std::string> words;
    int code;
    // A piece of the message, looked for on the pty and not in the standard error file.
    const char *told;
  } cases[] = {
      {"no drop file", words({"-D", nodeFolder}), 1, "no DOOR32.SYS, DOOR.SYS"},
      {"not a drop file", words({"-D", root + "/stderr.txt"}), 1, "none of DOOR32.SYS"},
      {"no module", {"--dir", bbs, "-L", "nosuchmodule"}, 1, "no module nosuchmodule"},
      {"no BBS", {"--dir", nodeFolder, "-L", "m"}, 1, "holds no BBS"},
      {"bad words", {"--dir", bbs, "-Q", "m"}, 2, "unknown option -Q"},
      {"help", {"--help"}, 0, "-DROPFILE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DoorProcess door(DoorProcess::Link::Pty, c.words, errorsPath());
    EXPECT_TRUE(door.waitFor(c.told)) << door.output();
    EXPECT_EQ(door.exitCode(), c.code);
    EXPECT_EQ(readFile(errorsPath()), "");
  }
  // With a usable BBS folder the problem is also kept in node 1's log.
  EXPECT_NE(log(1).find("no module nosuchmodule"), std::string::npos) << log(1);
}

TEST_F(DoorRunTest, LocalModeRunsForTheSysopWithoutADropFile) {
  // The -- separates the options from the module's path, so -L is given without a value of its
  // own.
  DoorProcess door(DoorProcess::Link::Pty, {"--dir", bbs, "-L", "--utf8", "--", probePath()},
                   errorsPath());
  ASSERT_TRUE(door.waitFor("Hello Sysop, level 255, 60 minutes")) << door.output();
  door.send("B");
  // The CP437 bytes 0xFF and 0xC4 of the earlier tests arrive as a no-break space (C2 A0) and a
  // box line (E2 94 80).
  ASSERT_TRUE(door.waitFor("\xC2\xA0\xE2\x94\x80")) << door.output(); // CP437 as UTF-8
  door.send("Q");
  EXPECT_EQ(door.exitCode(), 0);
  EXPECT_NE(ledger().find("\tlocal\tSysop\t"), std::string::npos) << ledger();
  // There is no board to report back to in a local call, so the node folder stays as it was.
  EXPECT_FALSE(exists(nodeFolder + "/MODUSER.DAT"));
}

} // namespace
