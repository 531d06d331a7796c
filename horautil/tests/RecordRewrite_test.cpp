#include "horautil/RecordRewrite.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bank/Bankbook.h"
#include "common/DataFile.h"
#include "horautil/ClearCommand.h"
#include "horautil/tests/UtilityFixture.h"

namespace {

using RecordRewriteTest = UtilityTest;

// Runs work in a child process that shares none of this process's open
// files (as a program on another line of the BBS) and answers its pid.
template <class Work> pid_t startProcess(Work work) {
  pid_t pid = fork();
  if (pid == 0) {
    closefrom(3);
    _exit(work() ? 0 : 1);
  }
  return pid;
}

int waitForExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

std::vector<std::uint8_t> numberedRecords(int count, int size) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count * size));
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < size; ++j) {
      bytes[static_cast<std::size_t>(i * size + j)] = static_cast<std::uint8_t>(i + j);
    }
  }
  return bytes;
}

TEST_F(RecordRewriteTest, KeptRecordsReplaceTheSource) {
  writeFile(path("DATA.BIN"), numberedRecords(6, 10));
  RecordRewrite rewrite("C:\\Data.Bin", 10);
  ASSERT_TRUE(rewrite.open());
  // A work file of this run beside the source.
  std::string work = rewrite.workName().text();
  EXPECT_EQ(work.rfind("C:\\Temp" + std::to_string(getpid()) + "-", 0), 0u) << work;
  EXPECT_EQ(workFiles().size(), 1u);
  EXPECT_EQ(rewrite.recordCount(), 6);
  std::vector<std::int32_t> seen;
  EXPECT_TRUE(rewrite.copy([&](std::uint8_t *record, std::int32_t index) {
    seen.push_back(index);
    record[0] = 0xEE;
    return index % 2 == 1;
  }));
  EXPECT_TRUE(rewrite.finish(true));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));

  std::vector<std::uint8_t> expected;
  std::vector<std::uint8_t> all = numberedRecords(6, 10);
  for (int i : {1, 3, 5}) {
    expected.insert(expected.end(), all.begin() + i * 10, all.begin() + i * 10 + 10);
    expected[expected.size() - 10] = 0xEE;
  }
  EXPECT_EQ(readFile(path("DATA.BIN")), expected);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(RecordRewriteTest, ReplacementKeepsThePermissions) {
  writeFile(path("DATA.BIN"), numberedRecords(2, 10));
  ASSERT_EQ(chmod(path("DATA.BIN").c_str(), 0640), 0);
  RecordRewrite rewrite("C:\\Data.Bin", 10);
  ASSERT_TRUE(rewrite.open());
  EXPECT_TRUE(rewrite.copy([](std::uint8_t *, std::int32_t) { return true; }));
  EXPECT_TRUE(rewrite.finish(true));
  struct stat status;
  ASSERT_EQ(stat(path("DATA.BIN").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(RecordRewriteTest, FailureLeavesTheSourceAndRemovesTheWorkFile) {
  const std::vector<std::uint8_t> original = numberedRecords(4, 10);
  writeFile(path("DATA.BIN"), original);
  RecordRewrite rewrite("C:\\Data.Bin", 10);
  ASSERT_TRUE(rewrite.open());
  rewrite.copy([](std::uint8_t *record, std::int32_t) {
    record[0] = 0;
    return true;
  });
  EXPECT_FALSE(rewrite.finish(false));
  EXPECT_EQ(readFile(path("DATA.BIN")), original);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(RecordRewriteTest, WriteFailurePartWayLeavesTheSourceUntouched) {
  // 400 records of 711 bytes, and a process that may not write files beyond
  // 64 KB: the work file fails part way.
  std::vector<std::vector<std::uint8_t>> users;
  for (int i = 0; i < 400; ++i) {
    users.push_back(userRecord(("User " + std::to_string(i)).c_str(), 5, 6));
  }
  writeUsers(users);
  const std::vector<std::uint8_t> original = readFile(usersPath());

  pid_t child = startProcess([this] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    UtilityContext utility = context();
    return clearAccounts(utility);
  });
  EXPECT_EQ(waitForExit(child), 1);
  EXPECT_EQ(readFile(usersPath()), original);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(RecordRewriteTest, SourceHeldByAWriterIsWaitedFor) {
  writeFile(path("DATA.BIN"), numberedRecords(2, 10));
  DataFile::setRetryWindows(300, 300);
  DataFile writer;
  ASSERT_TRUE(writer.open(path("DATA.BIN").c_str(), DataFile::modeReadWrite));
  RecordRewrite rewrite("C:\\Data.Bin", 10);
  // The writer keeps the file for longer than the retry window.
  EXPECT_FALSE(rewrite.open());
  EXPECT_STREQ(rewrite.failedName().text(), "C:\\Data.Bin");
  writer.close();
  EXPECT_TRUE(rewrite.open());
}

TEST_F(RecordRewriteTest, AppendFromAnotherProcessDuringTheRewriteIsKept) {
  std::vector<BankbookRecord> records;
  for (int i = 0; i < 50; ++i) {
    records.push_back(bankbookRecord("Anna Berg", today(), 10, static_cast<std::uint16_t>(i)));
  }
  writeBankbook(records);

  RecordRewrite rewrite("C:\\Bank\\Horavex.Bin", BankbookRecord::size);
  ASSERT_TRUE(rewrite.open());
  pid_t writer = -1;
  bool ok = rewrite.copy([&](std::uint8_t *, std::int32_t index) {
    if (index == 10) {
      // A bank session on another line appends while the copy runs.
      writer =
          startProcess([] { return writeBankbookRecord("C:\\Bank", "Late Writer", "", 77, 10); });
      // Time for its first attempts, which meet the held source.
      usleep(400 * 1000);
    }
    return true;
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(rewrite.finish(ok));
  ASSERT_GT(writer, 0);
  EXPECT_EQ(waitForExit(writer), 0);

  std::vector<BankbookRecord> after = readBankbook();
  ASSERT_EQ(after.size(), 51u);
  EXPECT_STREQ(after[50].userName().text(), "Late Writer");
  EXPECT_EQ(after[50].amount(), 77);
}

TEST_F(RecordRewriteTest, SecondRewriteOfTheFileWaitsAndWorksOnTheFirstOnesResult) {
  writeFile(path("DATA.BIN"), numberedRecords(4, 10));
  DataFile::setRetryWindows(300, 300);
  RecordRewrite first("C:\\Data.Bin", 10);
  ASSERT_TRUE(first.open());
  // While the first holds the file the second can not start.
  RecordRewrite refused("C:\\Data.Bin", 10);
  EXPECT_FALSE(refused.open());
  EXPECT_STREQ(refused.failedName().text(), "C:\\Data.Bin");

  // Started meanwhile in another process, the second waits for the first and
  // then rewrites the file the first one made (not the one it replaced).
  DataFile::setRetryWindows(5000, 5000);
  pid_t second = startProcess([] {
    RecordRewrite rewrite("C:\\Data.Bin", 10);
    if (!rewrite.open() || rewrite.recordCount() != 2) {
      return false;
    }
    bool ok = rewrite.copy([](std::uint8_t *record, std::int32_t) {
      record[1] = 0xBB;
      return true;
    });
    return rewrite.finish(ok);
  });
  usleep(300 * 1000);
  EXPECT_TRUE(first.copy([](std::uint8_t *record, std::int32_t index) {
    record[0] = 0xAA;
    return index < 2;
  }));
  EXPECT_TRUE(first.finish(true));
  EXPECT_EQ(waitForExit(second), 0);

  std::vector<std::uint8_t> expected = numberedRecords(2, 10);
  for (int i = 0; i < 2; ++i) {
    expected[static_cast<std::size_t>(i * 10)] = 0xAA;
    expected[static_cast<std::size_t>(i * 10 + 1)] = 0xBB;
  }
  EXPECT_EQ(readFile(path("DATA.BIN")), expected);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(RecordRewriteTest, ReplacementKeepsOwnerGroupAndModeAndALinkStaysALink) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "giving a file to another owner needs root";
  }
  // The BBS's files belong to another user than the sysop running the program,
  // and UsersTx.Bbs is a link into another folder.
  ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
  writeFile(path("real/users.data"), numberedRecords(3, 711));
  ASSERT_EQ(chown(path("real/users.data").c_str(), 4321, 5432), 0);
  ASSERT_EQ(chmod(path("real/users.data").c_str(), 0660), 0);
  ASSERT_EQ(symlink("real/users.data", usersPath().c_str()), 0);

  UtilityContext utility = context();
  EXPECT_TRUE(clearAccounts(utility)) << errors();

  struct stat link;
  ASSERT_EQ(lstat(usersPath().c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  struct stat target;
  ASSERT_EQ(stat(path("real/users.data").c_str(), &target), 0);
  EXPECT_EQ(target.st_uid, 4321u);
  EXPECT_EQ(target.st_gid, 5432u);
  EXPECT_EQ(target.st_mode & 07777, 0660u);
  std::vector<std::vector<std::uint8_t>> after = readUsers();
  ASSERT_EQ(after.size(), 3u);
  for (const std::vector<std::uint8_t> &record : after) {
    EXPECT_EQ(counter(record, 0), 0);
  }
  EXPECT_TRUE(workFiles().empty());
  EXPECT_TRUE(workFiles("real").empty());
}

TEST_F(RecordRewriteTest, AnOwnerThatCanNotBeKeptRefusesTheRewrite) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "a file of another owner needs root to set up";
  }
  // A sysop account (uid 4000) may write the folder and the file, which
  // belongs to the BBS's user (uid 4321): a replacement would be his.
  const std::vector<std::uint8_t> original = numberedRecords(3, 711);
  writeFile(usersPath(), original);
  ASSERT_EQ(chown(usersPath().c_str(), 4321, 4321), 0);
  ASSERT_EQ(chmod(usersPath().c_str(), 0666), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  // A child that keeps the fixture's captured output open.
  pid_t sysop = fork();
  if (sysop == 0) {
    _exit([this] {
      if (setgid(4000) != 0 || setuid(4000) != 0) {
        return false;
      }
      UtilityContext utility = context();
      const std::string refusal = " the owner and group of C:\\Userstx.Bbs (run as the owner of "
                                  "the file or as root)!\n\a";
      bool refused = !clearAccounts(utility);
      std::string text = errors();
      return refused && text.rfind("Error: Can't give C:\\Temp", 0) == 0 &&
             text.size() > refusal.size() &&
             text.compare(text.size() - refusal.size(), refusal.size(), refusal) == 0;
    }()
              ? 0
              : 1);
  }
  EXPECT_EQ(waitForExit(sysop), 0);
  EXPECT_EQ(readFile(usersPath()), original);
  struct stat status;
  ASSERT_EQ(stat(usersPath().c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_TRUE(workFiles().empty());
}

} // namespace
