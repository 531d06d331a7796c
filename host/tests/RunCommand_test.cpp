// tvxhost run as the team's tests use it: a demo BBS made by tvxhost init, then one module run
// with scripted keys and the capture in a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "testkit/DemoBoard.h"
#include "testkit/Program.h"

namespace {

std::string build() {
  return buildDirectory();
}

std::string readFile(const std::string &path) {
  return readWholeFile(path);
}

using Result = RunResult; // standard output and error

// The kit's demo board: the BBS is folder/bbs, the test's other files go beside it in folder.
class RunCommand : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(board_.create());
    bbs = board_.folder();
  }

  // Runs tvxhost with the words, in the folder from when one is given.
  Result host(const std::string &words, const std::string &from = "") {
    return hostShell(words, from);
  }

  std::string probe() const { return std::string("'") + build() + "/modules/host_probe.so'"; }

  DemoBoard board_;
  std::string folder = board_.scratch().path();
  std::string bbs;
};

TEST_F(RunCommand, RunsAModuleForAUserAndCapturesWhatItSent) {
  std::string capture = folder + "/capture";
  Result r = host("run --dir '" + bbs + "' --user 'anna koivu' --today 1994-03-05 --quiet " +
                  "--output '" + capture + "' " + probe() + " data extra");
  ASSERT_EQ(r.code, 0) << r.output;
  std::string sent = readFile(capture);
  EXPECT_NE(sent.find("name=Anna Koivu\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("today=5.3.94\n"), std::string::npos);
  EXPECT_NE(sent.find("base=C:\\Nodes\\1\\\nsystem=C:\\\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("word0=C:\\HOST_PROBE.SO\nword1=data\nword2=extra\n"), std::string::npos);
}

TEST_F(RunCommand, EachNodeRunsInAFolderOfItsOwnThatIsItsBaseAndCurrentDirectory) {
  // Relative paths on the command line stay relative to where the run was started.
  const struct {
    const char *words;
    int node;
  } cases[] = {{"", 1}, {"--node 2 ", 2}, {"--node 255 ", 255}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.node);
    std::string capture = "capture" + std::to_string(c.node);
    Result r = host(std::string("run --dir bbs ") + c.words + "--quiet --output " + capture +
                        " --screen " + capture + ".screen " + probe() + " folders",
                    folder);
    ASSERT_EQ(r.code, 0) << r.output;
    std::string sent = readFile(folder + "/" + capture);
    std::string nodeFolder = bbs + "/Nodes/" + std::to_string(c.node);
    EXPECT_NE(sent.find("base=C:\\Nodes\\" + std::to_string(c.node) + "\\\n"), std::string::npos)
        << sent;
    EXPECT_NE(sent.find("current=" + nodeFolder + "\n"), std::string::npos) << sent;
    EXPECT_NE(readFile(folder + "/" + capture + ".screen").find("base=C:"), std::string::npos);
    EXPECT_TRUE(std::ifstream(nodeFolder + "/Node.Lck").good());
  }
}

TEST_F(RunCommand, KeysWithEscapesAndTheScreen) {
  std::string capture = folder + "/capture";
  std::string screen = folder + "/screen";
  Result r = host("run --dir '" + bbs + "' --quiet --keys 'ab\\bc\\r1\\x322\\rq\\r' --output '" +
                  capture + "' --screen '" + screen + "' " + probe() + " input");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(readFile(capture), "[ac] 2\n[122]\nQ1\n");
  // The screen shows the echo of the host as well.
  std::string shown = readFile(screen);
  EXPECT_EQ(shown.substr(0, 20), "ac[ac] 2\n122[122]\nQ(");

  // The same keys as the bytes of a file, taken as they are.
  std::ofstream(folder + "/keys", std::ios::binary) << "ab\bc\r122\rq\r";
  r = host("run --dir '" + bbs + "' --quiet --keys-file '" + folder + "/keys' --output '" +
           capture + "' " + probe() + " input");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(readFile(capture), "[ac] 2\n[122]\nQ1\n");
}

TEST_F(RunCommand, KeysRunningOutEndTheRunAndTheRecordIsSaved) {
  Result r = host("run --dir '" + bbs + "' --user Sysop --quiet --keys '' " + probe() + " users");
  ASSERT_EQ(r.code, 0) << r.output;
  // The probe set the caller's kbytes downloaded today (offset 0x374) to 5.
  std::string users = readFile(bbs + "/Users.Tvx");
  ASSERT_GE(users.size(), 1331u);
  EXPECT_EQ(users.compare(4, 6, "Sysop\0", 6), 0);
  EXPECT_EQ(static_cast<unsigned char>(users[0x374]), 5);

  r = host("run --dir '" + bbs + "' --quiet --keys 'a' " + probe() + " keys");
  ASSERT_EQ(r.code, 0) << r.output;
  std::string log = readFile(bbs + "/Tvxhost.Log");
  EXPECT_NE(log.find("node 1 > probe: key A\n"), std::string::npos) << log;
  EXPECT_NE(log.find("> probe: handler kind 7\n"), std::string::npos) << log;
  EXPECT_NE(log.find("> probe: exit entry\n"), std::string::npos) << log;
  EXPECT_NE(log.find("> the caller hung up while"), std::string::npos) << log;
}

#ifdef TVX_HAVE_TRANSFER
TEST_F(RunCommand, DownloadsWithTheLocalProtocolGoToTheTransferFolder) {
  // Transfers reach only a work folder below the BBS folder.
  ASSERT_EQ(std::system(("mkdir '" + bbs + "/QWK_WORK'").c_str()), 0);
  std::ofstream(bbs + "/QWK_WORK/X.QWK", std::ios::binary) << "packet";
  std::string out = folder + "/out";
  ASSERT_EQ(std::system(("mkdir '" + out + "'").c_str()), 0);
  std::string capture = folder + "/capture";
  Result r =
      host("run --dir '" + bbs + "' --quiet --transfer-folder '" + out + "' --output '" + capture +
           "' " + probe() + " function 32 '/F=C:\\QWK_WORK\\X.QWK /K=L /L=C:\\QWK_WORK\\X.LOG'");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(readFile(capture), "result=0\n");
  EXPECT_EQ(readFile(out + "/X.QWK"), "packet");
  EXPECT_EQ(readFile(bbs + "/QWK_WORK/X.LOG").substr(0, 2), "D ");
}
#endif

TEST_F(RunCommand, TodayAndNowSetTheModulesOwnClock) {
  // The probe prints the date and time of its own copy of the common library's clock.
  const struct {
    const char *words;
    const char *shown; // the start of what the probe printed after "clock="
  } cases[] = {
      {"--today 2155-12-31 --now 23:59:58", "2155-12-31 23:59:58"},
      {"--today 1901-01-01 --now 00:00:00", "1901-01-01 00:00:00"},
      {"--today 2028-02-29 --now 12:30:05", "2028-02-29 12:30:05"},
      {"--today 2100-03-01", "2100-03-01 "}, // the time of day runs on
  };
  std::string capture = folder + "/capture";
  for (const auto &c : cases) {
    Result r = host("run --dir '" + bbs + "' --quiet " + c.words + " --output '" + capture + "' " +
                    probe() + " clock");
    ASSERT_EQ(r.code, 0) << c.words << "\n" << r.output;
    std::string sent = readFile(capture);
    EXPECT_EQ(sent.rfind(std::string("clock=") + c.shown, 0), 0u) << c.words << ": " << sent;
  }
  // --now alone keeps the real date; the host log shows the module's time too.
  Result r = host("run --dir '" + bbs + "' --quiet --now 07:08:09 --output '" + capture + "' " +
                  probe() + " clock");
  ASSERT_EQ(r.code, 0) << r.output;
  std::string sent = readFile(capture);
  EXPECT_EQ(sent.substr(16), " 07:08:09\n") << sent;
  // The first day a stored date holds reaches the data block.
  r = host("run --dir '" + bbs + "' --quiet --today 1900-01-01 --output '" + capture + "' " +
           probe() + " data");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(readFile(capture).find("today=1.1.0\n"), std::string::npos);
  std::string log = readFile(bbs + "/Tvxhost.Log");
  EXPECT_NE(log.find(sent.substr(6, 10) + " 07:08:09 node 1 > probe: clock\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("2155-12-31 23:59:58 node 1 > probe: clock\n"), std::string::npos) << log;
}

TEST_F(RunCommand, TheBanksHelpAndNoAccessScreensWaitForEnter) {
  if (!std::ifstream(build() + "/modules/horavex.so"))
    GTEST_SKIP() << "horavex.so is not built";
  std::string screen = folder + "/screen";
  // Enter leaves the bank's intro screen; ? shows the help, which stays until Enter.
  Result r = host("run --dir '" + bbs + "' --user 'Anna Koivu' --cp437 --keys '\\r?' --screen '" +
                  screen + "' horavex");
  ASSERT_EQ(r.code, 0) << r.output;
  std::string shown = readFile(screen);
  EXPECT_NE(shown.find("Horavex Time Bank - Help"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Press [Enter] to continue."), std::string::npos) << shown;
  // What the terminal got has single CR LF line ends.
  EXPECT_EQ(r.output.find("\r\r\n"), std::string::npos);
  EXPECT_NE(r.output.find("Leave the bank\r\n"), std::string::npos);
  r = host("run --dir '" + bbs + "' --user 'Anna Koivu' --quiet --keys '\\r?\\r' --screen '" +
           screen + "' horavex");
  ASSERT_EQ(r.code, 0) << r.output;
  shown = readFile(screen);
  EXPECT_EQ(shown.find("Horavex Time Bank - Help"), std::string::npos) << "redrawn after Enter";
  EXPECT_NE(shown.find("Select ([?] = Help)"), std::string::npos) << shown;

  // Olli's level has no access: the bank shows why and ends once he has pressed Enter.
  const struct {
    const char *keys;
    bool hungUp; // the keys ran out while the screen waited
  } cases[] = {{"\\r", true}, {"\\r\\r", false}};
  for (const auto &c : cases) {
    std::remove((bbs + "/Tvxhost.Log").c_str());
    r = host("run --dir '" + bbs + "' --user 'Olli Tammi' --quiet --keys '" + c.keys +
             "' --screen '" + screen + "' horavex");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(readFile(screen).find("has no access to the time bank"), std::string::npos);
    std::string log = readFile(bbs + "/Tvxhost.Log");
    EXPECT_EQ(log.find("hung up while horavex ran") != std::string::npos, c.hungUp)
        << c.keys << "\n"
        << log;
  }
}

TEST_F(RunCommand, AnAreaThatNeedsAFlagIsOpenToTheUsersWhoHoldIt) {
  Result r = host("area --dir '" + bbs + "' add 20 Flagged --read 10/B");
  ASSERT_EQ(r.code, 0) << r.output;
  std::string capture = folder + "/capture";
  const struct {
    const char *flags;
    const char *access; // what the probe prints for the area: HostCheckAccess of its read access
  } cases[] = {{"-", "area 20 Flagged read 0\n"},
               {"b3", "area 20 Flagged read 1\n"},
               {"A", "area 20 Flagged read 0\n"}};
  for (const auto &c : cases) {
    r = host("user --dir '" + bbs + "' set-flags 'Anna Koivu' " + c.flags);
    ASSERT_EQ(r.code, 0) << r.output;
    r = host("run --dir '" + bbs + "' --user 'Anna Koivu' --quiet --output '" + capture + "' " +
             probe() + " messages");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(readFile(capture).find(c.access), std::string::npos) << c.flags << "\n"
                                                                   << readFile(capture);
  }
}

TEST_F(RunCommand, ClearMessagesForWhatIsMissingOrWrong) {
  struct Case {
    std::string words;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"run --dir '" + folder + "/none' lastcall", 1, "holds no BBS"},
      {"run --dir '" + bbs + "' --user 'Nobody Here' " + probe(), 1, "no user Nobody Here"},
      {"run --dir '" + bbs + "' nosuchmodule", 1, "no module nosuchmodule"},
      {"run --dir '" + bbs + "' '" + build() + "/modules/host_broken_table.so'", 1,
       "host-call table entry 100 is not empty"},
      {"run --dir '" + bbs + "' --frobnicate " + probe(), 2, "unknown option --frobnicate"},
      {"run --dir '" + bbs + "' --today 1994-13-01 " + probe(), 2, "--today"},
      {"run --dir '" + bbs + "' --today 2156-01-01 " + probe(), 2, "2155-12-31"},
      {"run --dir '" + bbs + "' --today 1899-12-31 " + probe(), 2, "1900-01-01"},
      {"run --dir '" + bbs + "' --today 2027-02-29 " + probe(), 2, "--today"},
      {"run --dir '" + bbs + "' --now 24:00:00 " + probe(), 2, "--now"},
      {"run --dir '" + bbs + "' --now 12:00 " + probe(), 2, "--now"},
      {"run " + probe(), 2, "--dir DIR is missing"},
      {"run --dir '" + bbs + "' --time", 2, "tvxhost run: --time needs minutes\n"},
      {"run --dir '" + bbs + "' --capture", 2, "tvxhost run: --capture needs a file\n"},
      {"run --dir '" + bbs + "' --node 0 " + probe(), 2, "--node needs a number from 1 to 255\n"},
      {"run --dir '" + bbs + "' --page-length=x " + probe(), 2,
       "--page-length=x needs a number of lines\n"},
      {"run --dir '" + bbs + "' --user Sysop --user-number 1 " + probe(), 2,
       "give --user or --user-number, not both"},
      {"run --dir '" + bbs + "' --quiet=yes " + probe(), 2, "unknown option --quiet=yes"},
      {"run --dir '" + bbs + "' -h", 0, "--keys TEXT"},
      {"run --help", 0, "--keys TEXT"},
      {"run --help", 0, "\\w a hold mark"},
      {"frobnicate", 2, "unknown command frobnicate"},
  };
  for (const Case &c : cases) {
    Result r = host(c.words);
    EXPECT_EQ(r.code, c.code) << c.words << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.words << "\n" << r.output;
  }
}

TEST_F(RunCommand, TerminalOutputInCp437IsWhatABbsTerminalGets) {
  Result r = host("run --dir '" + bbs + "' --cp437 --keys '\\r' " + probe() + " output");
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.output.find("\x1b[2J\x1b[H\x1b[0;1;31;40mRed\x1b[0;37;40m grey \xC4\xB3\r\n"),
            std::string::npos);
  r = host("run --dir '" + bbs + "' --keys '\\r' " + probe() + " output");
  EXPECT_NE(r.output.find(" grey \xE2\x94\x80\xE2\x94\x82\r\n"), std::string::npos);
}

} // namespace
