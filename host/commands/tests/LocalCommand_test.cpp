#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/CallerLogRecord.h"
#include "host/commands/BbsCommands.h"
#include "host/commands/tests/CommandRunner.h"
#include "testkit/Environment.h"
#include "testkit/Program.h"
#include "testkit/TempFolder.h"

namespace {

// Reads from fd until text has arrived (true) or ten seconds have passed.
bool readUntil(int fd, std::string &seen, const std::string &text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0)
      continue;
    char block[4096];
    ssize_t got = read(fd, block, sizeof block);
    if (got <= 0)
      return false;
    seen.append(block, static_cast<size_t>(got));
  }
  return true;
}

// Waits up to ten seconds for the child; its exit code, or -1.
int waitExit(pid_t child) {
  for (int i = 0; i < 1000; ++i) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1;
}

class LocalCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    program = hostProgram();
    if (program.empty() || !std::filesystem::exists(program))
      GTEST_SKIP() << "tvxhost is not built";
    bbs = folder.file("bbs");
    ASSERT_EQ(runCommand(initCommand, {"init", bbs, "--modules", ""}), 0);
    logSize = std::filesystem::file_size(bbs + "/BINLOG.TX");
  }
  size_t callsLogged() const {
    return (std::filesystem::file_size(bbs + "/BINLOG.TX") - logSize) / CallerLogLayout::size;
  }

  // Runs tvxhost local with keys on a pipe; the exit code, output in seen.
  int throughPipe(const std::string &keys, std::string &seen) {
    RunResult run = runWithInput({program, "local", "--dir", bbs}, keys);
    seen = run.output;
    return run.code;
  }

  TempFolder folder;
  std::string program;
  std::string bbs;
  std::uintmax_t logSize = 0;
};

TEST_F(LocalCommandTest, ThroughAPipeThreeWrongPasswordsEndTheCall) {
  std::string seen;
  EXPECT_EQ(throughPipe("Sysop\rno\rSysop\rnot\rSysop\rnone\rSysop\rdemo\r", seen), 1);
  EXPECT_NE(seen.find("Too many failed tries"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("Main menu"), std::string::npos);
  EXPECT_EQ(callsLogged(), 0u);
}

TEST_F(LocalCommandTest, ThroughAPipeAGoodLogOnIsLogged) {
  std::string seen;
  EXPECT_EQ(throughPipe("Sysop\rdemo\rG", seen), 0);
  EXPECT_NE(seen.find("Main menu"), std::string::npos) << seen;
  EXPECT_EQ(callsLogged(), 1u);
}

TEST_F(LocalCommandTest, AtATerminalRawModeEndsWithTheCallEvenOnASignal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_NE(before.c_lflag & ICANON, 0u);
  pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    execl(program.c_str(), "tvxhost", "local", "--dir", bbs.c_str(), nullptr);
    _exit(127);
  }
  std::string seen;
  ASSERT_TRUE(readUntil(master, seen, "Your name:")) << seen;
  termios during{};
  ASSERT_EQ(tcgetattr(slave, &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "raw mode while on line";
  ASSERT_EQ(write(master, "Sysop\r", 6), 6);
  ASSERT_TRUE(readUntil(master, seen, "Password:")) << seen;
  ASSERT_EQ(write(master, "demo\r", 5), 5);
  ASSERT_TRUE(readUntil(master, seen, "Your choice:")) << seen;
  EXPECT_EQ(seen.find("demo"), std::string::npos) << "the password is not echoed";

  // The sysop's kill ends the call like a hang-up: stored, logged, restored.
  kill(child, SIGTERM);
  EXPECT_EQ(waitExit(child), 0);
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
  EXPECT_EQ(callsLogged(), 1u);
  close(master);
  close(slave);
}

} // namespace

namespace {

// What `make run` starts, tools/demo.sh, run as the Makefile runs it: the demo BBS
// in a folder given relative to the source tree (TVX_DEMO_DIR, "demo-bbs" by
// default), made on first use, then a console call on it. The keys come
// through a pipe; the output until the call ends.
int runDemoScript(const std::string &demoDirectory, const std::string &keys, std::string &seen) {
  const char *source = std::getenv("TVX_SOURCE_DIR");
  const char *build = std::getenv("TVX_BUILD_DIR");
  if (source == nullptr || build == nullptr)
    return -1;
  ScopedVariable demo("TVX_DEMO_DIR", demoDirectory);
  RunResult run = runWithInput({"/bin/bash", std::string(source) + "/tools/demo.sh", build}, keys);
  seen = run.output;
  return run.code;
}

} // namespace

TEST(DemoScript, ARelativeDemoFolderShowsTheWelcomeAndGoodbyeScreens) {
  const char *source = std::getenv("TVX_SOURCE_DIR");
  if (source == nullptr || hostProgram().empty() || !std::filesystem::exists(hostProgram()))
    GTEST_SKIP() << "tvxhost is not built";
  TempFolder folder;
  // The demo folder as a path relative to the source tree, where the script works.
  std::string relative = std::filesystem::relative(folder.file("demo-bbs"), source).string();
  ASSERT_FALSE(relative.empty());
  ASSERT_NE(relative[0], '/');

  // The first run makes the BBS, the second finds it; both show the screens.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    std::string seen;
    EXPECT_EQ(runDemoScript(relative, "Sysop\rdemo\rG", seen), 0) << seen;
    EXPECT_NE(seen.find("Welcome to"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Main menu"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Thank you for calling"), std::string::npos) << seen;
  }
  EXPECT_TRUE(std::filesystem::exists(folder.file("demo-bbs/Config.Tvx")));
}
