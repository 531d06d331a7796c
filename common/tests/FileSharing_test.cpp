#include "common/FileSharing.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/DataFile.h"
#include "common/DosError.h"
#include "common/System.h"
#include "common/WaitTick.h"
#include "testkit/TempDrive.h"

namespace {

// Restores the normal retry windows after a test that shortened them.
class SharingTest : public ::testing::Test {
protected:
  void SetUp() override { drive.write("SHARED.DAT", "0123456789"); }
  void TearDown() override { DataFile::setRetryWindows(10000, 20000); }
  TempDrive drive{"tvx-common"};
};

// A child process that runs body after the parent said go; body's result is
// the exit code.
class Child {
public:
  template <typename Body> explicit Child(Body body) {
    int fds[2];
    EXPECT_EQ(0, ::pipe(fds));
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[1]);
      char go;
      int code = ::read(fds[0], &go, 1) == 1 ? body() : 90;
      ::_exit(code);
    }
    ::close(fds[0]);
    goPipe_ = fds[1];
  }
  void go() { EXPECT_EQ(1, ::write(goPipe_, "g", 1)); }
  int exitCode() {
    ::close(goPipe_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
  }

private:
  pid_t pid_ = -1;
  int goPipe_ = -1;
};

TEST_F(SharingTest, ModesBetweenTwoOpeners) {
  DataFile::setRetryWindows(0, 0);
  struct Case {
    std::uint16_t first;
    std::uint16_t second;
    bool allowed;
  } cases[] = {
      {0x0040, 0x0040, true},  {0x0040, 0x0042, true},  {0x0000, 0x0042, true},
      {0x0010, 0x0040, false}, {0x0040, 0x0010, false}, {0x0020, 0x0040, true},
      {0x0020, 0x0041, false}, {0x0020, 0x0020, true},  {0x0021, 0x0020, false},
      {0x0030, 0x0041, true},  {0x0030, 0x0040, false}, {0x0041, 0x0030, true},
      {0x0042, 0x0020, false}, {0x0041, 0x0021, false}, {0x0104, 0x0040, false},
      {0x0040, 0x0104, false}, {0x0022, 0x0040, true},  {0x0032, 0x0041, true},
      {0x0032, 0x0040, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
    drive.write("SHARED.DAT", "0123456789");
    DataFile first, second;
    ASSERT_TRUE(first.open("C:\\SHARED.DAT", c.first));
    EXPECT_EQ(c.allowed, second.open("C:\\Shared.Dat", c.second));
    if (!c.allowed) {
      EXPECT_EQ(dosAccessDenied, second.lastError());
      if (!(c.first & DataFile::modeCreate)) {
        EXPECT_EQ("0123456789", drive.read("SHARED.DAT")) << "a refused create empties nothing";
      }
      first.close();
      EXPECT_TRUE(second.open("C:\\Shared.Dat", c.second)) << "free again after the close";
    }
  }
}

TEST_F(SharingTest, ConflictingOpenRetriesForTheWholeWindow) {
  DataFile::setRetryWindows(300, 0);
  DataFile holder, other;
  ASSERT_TRUE(holder.open("C:\\SHARED.DAT", 0x0010));
  std::int64_t start = System::monotonicMilliseconds();
  EXPECT_FALSE(other.open("C:\\SHARED.DAT", 0x0040));
  EXPECT_GE(System::monotonicMilliseconds() - start, 300);
  EXPECT_EQ(dosAccessDenied, other.lastError());
}

TEST_F(SharingTest, DenyWriteBlocksAWriterInAnotherProcessUntilReleased) {
  Child child([this] {
    DataFile::setRetryWindows(0, 0);
    DataFile reader;
    if (!reader.open("C:\\SHARED.DAT", 0x0040))
      return 1; // reading is still allowed
    reader.close();
    DataFile writer;
    if (writer.open("C:\\SHARED.DAT", 0x0041) || writer.lastError() != dosAccessDenied)
      return 2; // writing is denied at once without retries
    DataFile::setRetryWindows(10000, 0);
    if (!writer.open("C:\\SHARED.DAT", 0x0041))
      return 3; // the retries outlast the holder
    if (!drive.exists("RELEASED"))
      return 4; // ... and succeed only after it closed
    return writer.write("W", 1) == 1 ? 0 : 5;
  });
  DataFile holder;
  ASSERT_TRUE(holder.open("C:\\SHARED.DAT", 0x0020));
  child.go();
  System::sleepMilliseconds(400);
  drive.write("RELEASED", "");
  holder.close();
  EXPECT_EQ(0, child.exitCode());
  EXPECT_EQ("W123456789", drive.read("SHARED.DAT"));
}

TEST_F(SharingTest, AWriterThatWaitedForARewriteWritesTheFileThatReplacedIt) {
  drive.write("NEW.DAT", "abcdefghij");
  Child child([] {
    DataFile writer;
    if (!writer.open("C:\\SHARED.DAT", 0x0042))
      return 1;
    return writer.write("W", 1) == 1 && writer.flush() == 0 ? 0 : 2;
  });
  // A rewrite holds the old file deny write, puts the new one in its name and
  // only then lets go of the old one.
  DataFile holder;
  ASSERT_TRUE(holder.open("C:\\SHARED.DAT", 0x0022));
  child.go();
  System::sleepMilliseconds(300);
  ASSERT_EQ(0, System::rename(drive.file("NEW.DAT"), drive.file("SHARED.DAT")));
  holder.close();
  EXPECT_EQ(0, child.exitCode());
  EXPECT_EQ("Wbcdefghij", drive.read("SHARED.DAT"));
}

TEST_F(SharingTest, LockedRangesBetweenOpeners) {
  DataFile::setRetryWindows(0, 0);
  DataFile a, b;
  ASSERT_TRUE(a.open("C:\\SHARED.DAT", 0x0042));
  ASSERT_TRUE(b.open("C:\\SHARED.DAT", 0x0042));
  EXPECT_TRUE(a.lock(0, 10));
  EXPECT_FALSE(b.lock(5, 10));
  EXPECT_EQ(dosLockViolation, b.lastError());
  EXPECT_TRUE(b.lock(10, 5));
  EXPECT_TRUE(a.unlock(0, 10));
  EXPECT_TRUE(b.lock(5, 5));
  EXPECT_FALSE(a.lock(0, 0));
  EXPECT_EQ(dosInvalidParameter, a.lastError());
  // Closing releases every lock of the opener.
  b.close();
  EXPECT_TRUE(a.lock(0, 20));
}

TEST_F(SharingTest, HeldRangeDelaysALockerInAnotherProcess) {
  Child child([this] {
    DataFile::setRetryWindows(0, 0);
    DataFile file;
    if (!file.open("C:\\SHARED.DAT", 0x0042))
      return 1;
    if (!file.lock(20, 4))
      return 2; // a range nobody holds
    if (file.lock(8, 4) || file.lastError() != dosLockViolation)
      return 3; // held by the parent
    DataFile::setRetryWindows(0, 20000);
    if (!file.lock(8, 4))
      return 4;
    return drive.exists("RELEASED") ? 0 : 5;
  });
  DataFile holder;
  ASSERT_TRUE(holder.open("C:\\SHARED.DAT", 0x0042));
  ASSERT_TRUE(holder.lock(4, 6));
  child.go();
  System::sleepMilliseconds(400);
  drive.write("RELEASED", "");
  EXPECT_TRUE(holder.unlock(4, 6));
  EXPECT_EQ(0, child.exitCode());
}

// Two processes increment a counter in the file, each under a deny-all open:
// no update may be lost.
TEST_F(SharingTest, DenyAllSerialisesReadModifyWrite) {
  drive.write("COUNTER.DAT", std::string(4, '\0'));
  auto increments = [] {
    for (int i = 0; i < 20; ++i) {
      DataFile file;
      if (!file.open("C:\\COUNTER.DAT", 0x0012))
        return 1;
      std::int32_t value = 0;
      if (!file.readInt32(value))
        return 2;
      System::sleepMilliseconds(1);
      file.seek(0, 0);
      if (!file.writeInt32(value + 1))
        return 3;
    }
    return 0;
  };
  Child first(increments), second(increments);
  first.go();
  second.go();
  EXPECT_EQ(0, first.exitCode());
  EXPECT_EQ(0, second.exitCode());
  DataFile file;
  ASSERT_TRUE(file.open("C:\\COUNTER.DAT", 0x0040));
  std::int32_t value = 0;
  ASSERT_TRUE(file.readInt32(value));
  EXPECT_EQ(40, value);
}

// Two processes keep the file open for writing in turns that overlap (as
// busy nodes write the user file), so at no moment is it free of writers. A
// deny-write opener (a rewrite) still gets in within its window, and the
// writers, held back meanwhile, all get their turns afterwards.
TEST_F(SharingTest, ADenyWriteOpenerGetsInBetweenWritersThatNeverAllLetGo) {
  auto writes = [] {
    std::int64_t end = System::monotonicMilliseconds() + 3000;
    int turns = 0;
    while (System::monotonicMilliseconds() < end) {
      DataFile file;
      if (!file.open("C:\\SHARED.DAT", 0x0042))
        return 1;
      System::sleepMilliseconds(15);
      ++turns;
    }
    return turns > 10 ? 0 : 2;
  };
  Child first(writes), second(writes);
  first.go();
  System::sleepMilliseconds(7);
  second.go();
  System::sleepMilliseconds(300);
  DataFile::setRetryWindows(2000, 20000);
  DataFile rewrite;
  std::int64_t start = System::monotonicMilliseconds();
  ASSERT_TRUE(rewrite.open("C:\\SHARED.DAT", 0x0022))
      << "still refused after " << System::monotonicMilliseconds() - start << " ms";
  System::sleepMilliseconds(100);
  rewrite.close();
  EXPECT_EQ(0, first.exitCode());
  EXPECT_EQ(0, second.exitCode());
}

TEST(WaitTickTest, WaitsTwoTicks) {
  std::int64_t ticks = clockTicks();
  std::int64_t start = System::monotonicMilliseconds();
  waitTick();
  EXPECT_GE(clockTicks() - ticks, 2);
  EXPECT_GE(System::monotonicMilliseconds() - start, 54);
}

} // namespace
