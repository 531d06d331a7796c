/*
 * Checks the bankbook file, a plain sequence of 128-byte records that grows at its end. Tests
 * append through writeBankbookRecord, then read back through Bankbook or compare the raw bytes,
 * with a fixed clock making date and time predictable. Opening comes before count and read, and
 * read fills the book's public record. The last test lets two processes append to one file at
 * once.
 */
#include "bank/Bankbook.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "testkit/TempFolder.h"

namespace {

class BankbookTest : public ::testing::Test {
protected:
  // These values must match the date and time bytes 5, 3, 94, 14, 7, 9 expected in the raw record.
  void SetUp() override { setFixedClock({1994, 3, 5, 14, 7, 9}); }
  // Removes the fixed time so that it does not carry over into other tests.
  void TearDown() override { setClockSource(nullptr); }
  std::string filePath() const { return directory_ + "/Horavex.Bin"; }
  // A missing file gives an empty vector, so the size checks fail cleanly in that case.
  std::vector<std::uint8_t> fileBytes() const {
    std::ifstream in(filePath(), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void writeFile(const std::vector<std::uint8_t> &bytes) const {
    std::ofstream out(filePath(), std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(bytes.size()));
  }

  TempFolder folder_{"bankbook"};
  std::string directory_ = folder_.path();
};

// Both paths get capitalised words, and a directory that already ends in a backslash gets no
// second one.
TEST_F(BankbookTest, NameIsTheDirectoryAndHoravexBin) {
  EXPECT_STREQ(Bankbook("C:\\TX\\BANK").name().text(), "C:\\Tx\\Bank\\Horavex.Bin");
  EXPECT_STREQ(Bankbook("c:\\tx\\").name().text(), "C:\\Tx\\Horavex.Bin");
}

TEST_F(BankbookTest, MissingFileHasNoRecordsAndTheFirstAppendCreatesIt) {
  Bankbook reader(directory_.c_str());
  EXPECT_FALSE(reader.open(Bankbook::readMode));
  EXPECT_EQ(reader.count(), 0);

  ASSERT_TRUE(writeBankbookRecord(directory_.c_str(), "Anna Berg", nullptr, 30, 10));
  std::vector<std::uint8_t> bytes = fileBytes();
  ASSERT_EQ(bytes.size(), 128u);
  std::uint8_t expected[128] = {};
  std::memcpy(expected, "Anna Berg", 9);
  // Day, month, year since 1900, hour, minute and second start at offset 72. The amount follows at
  // 78 and the type at 80, both with the low byte first. The other name was null, so its bytes
  // stay zero.
  const std::uint8_t tail[] = {5, 3, 94, 14, 7, 9, 30, 0, 10, 0};
  std::memcpy(expected + 72, tail, sizeof tail);
  EXPECT_EQ(std::memcmp(bytes.data(), expected, 128), 0);
}

TEST_F(BankbookTest, AppendsInOrderAndReadsBackByIndex) {
  ASSERT_TRUE(writeBankbookRecord(directory_.c_str(), "Anna Berg", nullptr, 0, 0));
  ASSERT_TRUE(writeBankbookRecord(directory_.c_str(), "Anna Berg", "Carl Dahl", 15, 14));
  ASSERT_TRUE(writeBankbookRecord(directory_.c_str(), "Carl Dahl", nullptr, 7, 11));
  Bankbook book(directory_.c_str());
  ASSERT_TRUE(book.open(Bankbook::readMode));
  ASSERT_EQ(book.count(), 3);
  ASSERT_TRUE(book.read(1));
  EXPECT_STREQ(book.record.userName().text(), "Anna Berg");
  EXPECT_STREQ(book.record.otherName().text(), "Carl Dahl");
  EXPECT_EQ(book.record.type(), 14);
  EXPECT_EQ(book.record.amount(), 15);
  ASSERT_TRUE(book.read(2));
  EXPECT_STREQ(book.record.otherName().text(), "");
  EXPECT_FALSE(book.read(3));
}

TEST_F(BankbookTest, TrailingPartialRecordIsNotCountedAndIsOverwritten) {
  ASSERT_TRUE(writeBankbookRecord(directory_.c_str(), "Anna Berg", nullptr, 1, 10));
  std::vector<std::uint8_t> bytes = fileBytes();
  // 178 bytes hold one whole record and 50 bytes of a second, so count is 178 / 128 = 1 and the
  // next append belongs at offset 128.
  bytes.resize(128 + 50, 0xAA);
  writeFile(bytes);
  {
    Bankbook book(directory_.c_str());
    ASSERT_TRUE(book.open(Bankbook::readMode));
    EXPECT_EQ(book.count(), 1);
    EXPECT_FALSE(book.read(1)); // the partial record stays unread
  }
  ASSERT_TRUE(writeBankbookRecord(directory_.c_str(), "Carl Dahl", nullptr, 2, 11));
  bytes = fileBytes();
  ASSERT_EQ(bytes.size(), 256u);
  // Ten bytes take in the zero after the nine characters of the name, where 0xAA stood before.
  EXPECT_EQ(std::memcmp(bytes.data() + 128, "Carl Dahl", 10), 0);
  EXPECT_EQ(bytes[128 + 78], 2);
  EXPECT_EQ(bytes[128 + 100], 0); // the partial bytes are gone
}

TEST_F(BankbookTest, UnwritableDirectoryDropsTheRecordQuietly) {
  std::string missing = directory_ + "/no/such/folder";
  EXPECT_FALSE(writeBankbookRecord(missing.c_str(), "Anna Berg", nullptr, 1, 10));
}

// Two processes append at the same moment: every record must land on its own index, whole.
TEST_F(BankbookTest, ConcurrentAppendsFromTwoProcessesLoseNothing) {
  constexpr int perProcess = 400;
  const char *names[2] = {"Writer Alpha", "Writer Beta"};
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      char go;
      // Both start together once the parent closes the pipe.
      close(ready[1]);
      // No byte is ever sent. The read returns 0 at end of file, which comes only when every copy
      // of the write end is closed, so the child has to drop its own copy first.
      if (::read(ready[0], &go, 1) < 0)
        _exit(3);
      for (int i = 0; i < perProcess; ++i)
        if (!writeBankbookRecord(directory_.c_str(), names[c], names[1 - c],
                                 static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(10 + c)))
          _exit(2);
      // _exit leaves the child without running the parent's destructors or flushing its copied
      // output buffers. The codes tell the parent what failed: 2 for an append, 3 for the pipe.
      _exit(0);
    }
  }
  close(ready[0]);
  // Releases both children. It must come before waitpid, or parent and children would wait for
  // each other.
  close(ready[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  std::vector<std::uint8_t> bytes = fileBytes();
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(2 * perProcess * 128));
  int next[2] = {0, 0};
  for (std::size_t at = 0; at < bytes.size(); at += 128) {
    BankbookRecord record;
    std::memcpy(record.bytes(), bytes.data() + at, 128);
    // Types 10 and 11 name the writer, so this is its index. The check on the next line also
    // guards the array accesses below.
    int c = record.type() - 10;
    ASSERT_TRUE(c == 0 || c == 1) << "record " << at / 128;
    EXPECT_STREQ(record.userName().text(), names[c]);
    EXPECT_STREQ(record.otherName().text(), names[1 - c]);
    // Each writer's records appear whole and in its own order.
    EXPECT_EQ(record.amount(), next[c]) << "record " << at / 128;
    // Continues from the amount found, so a single gap is reported once and not for every later
    // record.
    next[c] = record.amount() + 1;
  }
  EXPECT_EQ(next[0], perProcess);
  EXPECT_EQ(next[1], perProcess);
}

} // namespace
