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
  EXPECT_STREQ(rewrite.workName().text(), "C:\\Temp.$$$");
  ASSERT_TRUE(rewrite.open());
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
  EXPECT_FALSE(exists(path("Temp.$$$")));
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

TEST_F(RecordRewriteTest, FailureLeavesTheSourceAndTheWorkFile) {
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
  EXPECT_TRUE(exists(path("Temp.$$$")));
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
  EXPECT_LE(readFile(path("Temp.$$$")).size(), 64u * 1024);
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
      writer = startProcess(
          [] { return writeBankbookRecord("C:\\Bank", "Late Writer", "", 77, 10); });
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

TEST_F(RecordRewriteTest, UserRecordWrittenByTheHostDuringClearIsKept) {
  std::vector<std::vector<std::uint8_t>> users;
  for (int i = 0; i < 20; ++i) {
    users.push_back(userRecord(("User " + std::to_string(i)).c_str(), 5, 6));
  }
  writeUsers(users);
  std::vector<std::uint8_t> changed = userRecord("Changed Meanwhile", 999, 888);

  pid_t writer = -1;
  UtilityContext utility = context();
  utility.onRecord = [&](std::int32_t index) {
    if (index == 5) {
      writer = startProcess([&] {
        // The host stores record 7 of a caller on another line.
        DataFile file;
        if (!file.open("C:\\UsersTx.Bbs", DataFile::modeReadWrite | DataFile::modeDenyNone)) {
          return false;
        }
        bool written = file.seek(7 * 711, 0) == 7 * 711 && file.write(changed.data(), 711) == 711 &&
                       file.flush() == 0;
        file.close();
        return written;
      });
      usleep(400 * 1000);
    }
  };
  EXPECT_TRUE(clearAccounts(utility));
  ASSERT_GT(writer, 0);
  EXPECT_EQ(waitForExit(writer), 0);

  std::vector<std::vector<std::uint8_t>> after = readUsers();
  ASSERT_EQ(after.size(), 20u);
  EXPECT_EQ(after[7], changed);
  EXPECT_EQ(counter(after[6], 0), 0);
  EXPECT_EQ(counter(after[8], 0), 0);
}

TEST_F(RecordRewriteTest, SecondRewriteWaitsForTheWorkFile) {
  writeFile(path("DATA.BIN"), numberedRecords(2, 10));
  DataFile::setRetryWindows(300, 300);
  RecordRewrite first("C:\\Data.Bin", 10);
  ASSERT_TRUE(first.open());
  RecordRewrite second("C:\\Data.Bin", 10);
  EXPECT_FALSE(second.open());
  EXPECT_STREQ(second.failedName().text(), "C:\\Temp.$$$");
}

} // namespace
