/*
 * Tests RecordFile, which moves fixed-size records between a file and a derived object. SampleFile
 * supplies the record size and the transfer of its byte buffer, and the base class turns record
 * numbers into positions and reports its operations through notify(). A file needs its name first,
 * then open(), before records can be read or written.
 */
#include "common/RecordFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "common/DosError.h"
#include "testkit/TempDrive.h"

namespace {

// Records of 128 bytes; remembers every notification.
class SampleFile : public RecordFile {
public:
  std::uint16_t recordSize() const override { return 128; }
  bool readRecord() override { return readRecordBytes(bytes); }
  bool writeRecord() override { return writeRecordBytes(bytes); }
  // As the expected list below shows, 0 stands for open, 1 for close, 2 for read, 3 for write and
  // 4 for seek.
  void notify(int event) override { events.push_back(event); }

  std::uint8_t bytes[128] = {};
  std::vector<int> events;
};

class RecordFileTest : public ::testing::Test {
protected:
  TempDrive drive{"tvx-common"};
};

TEST(RecordFileName, CapitalisedWordByWord) {
  // The directory gets a backslash only if it lacks one, and an empty directory adds nothing. A
  // letter after a digit or underscore starts a new word, as in "3Rd_Party".
  struct Case {
    const char *directory;
    const char *file;
    const char *name;
  } cases[] = {
      {"C:\\TX\\", "USERSTX.BBS", "C:\\Tx\\Userstx.Bbs"},
      {"C:\\TX", "USERSTX.BBS", "C:\\Tx\\Userstx.Bbs"},
      {"c:\\bbs\\data", "horavex.bin", "C:\\Bbs\\Data\\Horavex.Bin"},
      {"D:\\3RD_PARTY", "CONFIG.TVX", "D:\\3Rd_Party\\Config.Tvx"},
      {"", "A.DAT", "A.Dat"},
  };
  for (const Case &c : cases) {
    RecordFile file;
    file.setName(c.directory, c.file);
    EXPECT_STREQ(c.name, file.name().text());
  }
}

TEST_F(RecordFileTest, RecordsByNumberAndInSequence) {
  SampleFile file;
  file.setName("C:\\", "SAMPLE.DAT");
  ASSERT_TRUE(file.open(0x0202, 512));
  for (int n = 0; n < 7; ++n) {
    std::memset(file.bytes, 'a' + n, sizeof file.bytes);
    ASSERT_TRUE(file.write(n));
  }
  std::memset(file.bytes, 'z', sizeof file.bytes);
  ASSERT_TRUE(file.write()); // record 7 follows at the current position
  EXPECT_EQ(8, file.recordCount());
  ASSERT_TRUE(file.seekRecord(3));
  // Record 3 starts at 3 * 128 = 384.
  EXPECT_EQ(384, file.tell());
  ASSERT_TRUE(file.read());
  EXPECT_EQ('d', file.bytes[0]);
  ASSERT_TRUE(file.read());
  EXPECT_EQ('e', file.bytes[127]);
  ASSERT_TRUE(file.read(0));
  EXPECT_EQ('a', file.bytes[0]);
  file.close();
  // Eight records of 128 bytes. The size is taken after close().
  EXPECT_EQ(1024u, drive.read("Sample.Dat").size());

  // 1000 bytes hold 7 whole records; the partial eighth does not read.
  drive.write("Sample.Dat", std::string(1000, 'q'));
  ASSERT_TRUE(file.open(0x0040));
  // 7 * 128 = 896, which leaves 104 bytes that do not count as a record.
  EXPECT_EQ(7, file.recordCount());
  int records = 0;
  while (file.read())
    ++records;
  EXPECT_EQ(7, records);
  EXPECT_FALSE(file.read(6) && file.read());
}

TEST_F(RecordFileTest, NotifiesBeforeEveryOperation) {
  SampleFile file;
  file.setName("C:\\", "SAMPLE.DAT");
  ASSERT_TRUE(file.open(0x0201));
  file.write(2);
  file.read();
  file.seekRecord(0);
  file.read(0);
  file.open(0x0040); // closes first
  file.close();
  // A numbered read or write reports itself first and its seek second: write(2) gives 3, 4 and
  // read(0) gives 2, 4. Opening an open file gives 1 before 0.
  std::vector<int> expected = {0, 3, 4, 2, 4, 2, 4, 1, 0, 1};
  EXPECT_EQ(expected, file.events);
}

TEST_F(RecordFileTest, BaseClassHasNoRecords) {
  drive.write("ANY.DAT", "xyz");
  RecordFile file;
  file.setName("C:\\", "ANY.DAT");
  ASSERT_TRUE(file.open(0x0040));
  EXPECT_EQ(0, file.recordSize());
  // A record size of 0 yields a count of 0 instead of a division by zero.
  EXPECT_EQ(0, file.recordCount());
  EXPECT_FALSE(file.read());
  EXPECT_FALSE(file.write());
  // The byte transfers of DataFile stay reachable.
  char bytes[3];
  // All three bytes arrive, so the refused record calls did not move the file position.
  EXPECT_EQ(3, file.read(bytes, 3));
}

TEST_F(RecordFileTest, RecordCountWrapsIn16Bits) {
  drive.write("BIG.DAT", std::string(70000 * 8, '\0'));
  class SmallRecords : public RecordFile {
  public:
    std::uint16_t recordSize() const override { return 8; }
  } file;
  file.setName("C:\\", "BIG.DAT");
  ASSERT_TRUE(file.open(0x0040));
  // 70000 - 65536 = 4464, so a count from a large file can be far too small to use as a loop
  // limit.
  EXPECT_EQ(70000 % 65536, file.recordCount());
}

TEST_F(RecordFileTest, MissingFileFailsWithItsError) {
  SampleFile file;
  file.setName("C:\\NOWHERE", "SAMPLE.DAT");
  EXPECT_FALSE(file.open(0x0201));
  // The failed open() leaves its reason in lastError(); reading without an open file then simply
  // returns false.
  EXPECT_EQ(dosPathNotFound, file.lastError());
  EXPECT_FALSE(file.read(0));
}

} // namespace
