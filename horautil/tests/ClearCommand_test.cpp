/*
 * Checks clearAccounts by writing a user file through the shared fixture, running the command on a
 * context, and comparing the console text, the error text and the bytes left on disk. The success
 * cases settle what a rewrite may change in a record and what happens to bytes after the last
 * whole one. The failure cases expect false, a message on the error stream, and a user file that
 * is unchanged or still absent.
 */
#include "horautil/ClearCommand.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "horautil/tests/UtilityFixture.h"

namespace {

using ClearCommandTest = UtilityTest;

TEST_F(ClearCommandTest, EveryAccountIsClearedAndEveryOtherByteKept) {
  std::vector<std::vector<std::uint8_t>> users = {userRecord("Anna Berg", 30, 40),
                                                  userRecord("", 5, 6), // unused, cleared too
                                                  userRecord("Carl Dahl", 65535, 1)};
  writeUsers(users);
  UtilityContext utility = context();
  EXPECT_TRUE(clearAccounts(utility));
  EXPECT_EQ(output(),
            titleText("Clear Accounts") + "\xfe 3 user records to process... \xfb\n\xfe Done!\n");
  EXPECT_EQ(errors(), "");

  std::vector<std::vector<std::uint8_t>> after = readUsers();
  ASSERT_EQ(after.size(), 3u);
  for (std::size_t i = 0; i < users.size(); ++i) {
    // The expected record starts as a copy of the original, so a change to any byte outside the
    // eight counters and the dates fails the comparison.
    std::vector<std::uint8_t> expected = users[i];
    for (int k = 0; k < 8; ++k) {
      setCounter(expected, k, 0);
    }
    setDates(expected, today(), today(), today());
    EXPECT_EQ(after[i], expected) << "record " << i;
  }
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(ClearCommandTest, TrailingPartialRecordIsNotCounted) {
  std::vector<std::uint8_t> bytes = userRecord("Anna Berg", 30, 40);
  // One whole 711-byte record and 100 stray bytes: the count comes out as 1 and the rewritten file
  // loses the tail.
  bytes.resize(711 + 100, 0x55);
  writeFile(usersPath(), bytes);
  UtilityContext utility = context();
  EXPECT_TRUE(clearAccounts(utility));
  EXPECT_NE(output().find("\xfe 1 user records to process... "), std::string::npos);
  EXPECT_EQ(readFile(usersPath()).size(), 711u);
}

TEST_F(ClearCommandTest, MissingUserFileCanNotBeOpened) {
  UtilityContext utility = context();
  EXPECT_FALSE(clearAccounts(utility));
  EXPECT_EQ(output(), titleText("Clear Accounts"));
  EXPECT_EQ(errors(), "Error: Can't open C:\\Userstx.Bbs...\n\a");
  EXPECT_FALSE(exists(usersPath()));
}

TEST_F(ClearCommandTest, WorkFileThatCanNotBeCreatedLeavesTheUsersAlone) {
  std::vector<std::uint8_t> users = userRecord("Anna Berg", 30, 40);
  writeFile(usersPath(), users);
  // In a process that may open one more file, the source opens and the work
  // file can not be created.
  pid_t child = fork();
  if (child == 0) {
    // open returns the lowest free descriptor, so a limit of next + 1 leaves exactly that number
    // for the command to use.
    int next = open("/dev/null", O_RDONLY);
    close(next);
    rlimit limit{static_cast<rlim_t>(next + 1), static_cast<rlim_t>(next + 1)};
    setrlimit(RLIMIT_NOFILE, &limit);
    UtilityContext utility = context();
    bool cleared = clearAccounts(utility);
    // The verdict travels in the exit status because a test failure recorded in the child would
    // not reach the parent. Leaving with _exit also skips the fixture's clean-up, which belongs to
    // the parent.
    _exit(!cleared && errors().rfind("Error: Can't open C:\\Temp", 0) == 0 && errors().size() > 8 &&
                  errors().substr(errors().size() - 5) == "...\n\a"
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readFile(usersPath()), users);
  EXPECT_TRUE(workFiles().empty());
}

} // namespace
