/*
 * Runs DOS directory searches against a temporary drive and checks which Linux names they list and
 * which error a failed search leaves. A search starts in the constructor or in findFirst, found
 * tells whether there is a current match, and findNext moves to the following one. One match is
 * read both as raw bytes of the search block and through typed accessors, and both must agree with
 * a file of known size, time and mode. The name and date rules are also tested alone, without a
 * drive.
 */
#include "common/FileFinder.h"

#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include "common/DosError.h"
#include "common/LittleEndian.h"
#include "testkit/TempDrive.h"

namespace {

class FileFinderTest : public ::testing::Test {
protected:
  void SetUp() override {
    drive.makeFolder("work/SUB");
    drive.write("work/MESSAGES.DAT", "12345");
    drive.write("work/tvx.qwk", "");
    drive.write("work/README", "r");
    // This name and the two below have no 8.3 form (base too long, two dots, leading dot), so no
    // listing may contain them.
    drive.write("work/LongFileName.txt", "");
    drive.write("work/a.b.c", "");
    drive.write("work/.hidden", "");
  }

  std::vector<std::string> names(const char *pattern, std::uint8_t attributes = 0) {
    std::vector<std::string> result;
    // The constructor already stands on the first match, so the loop tests before it advances; no
    // match gives an empty vector.
    for (FileFinder finder(pattern, attributes); finder.found(); finder.findNext())
      result.push_back(finder.fileName());
    return result;
  }

  TempDrive drive{"tvx-common"};
};

TEST_F(FileFinderTest, ListsMatchingShortNamesInOrder) {
  using Names = std::vector<std::string>;
  EXPECT_EQ((Names{"MESSAGES.DAT", "README", "TVX.QWK"}), names("C:\\Work\\*.*"));
  // 0x10 is the directory attribute: it adds SUB to the plain files instead of listing directories
  // alone.
  EXPECT_EQ((Names{"MESSAGES.DAT", "README", "SUB", "TVX.QWK"}), names("C:\\Work\\*.*", 0x10));
  EXPECT_EQ((Names{"TVX.QWK"}), names("c:/WORK/*.qwk"));
  EXPECT_EQ((Names{"README"}), names("C:\\Work\\*."));
  EXPECT_EQ((Names{"MESSAGES.DAT"}), names("C:\\Work\\Messages.Dat"));
  // Without a wildcard the path names the directory entry itself, not its contents, so it is found
  // only with 0x10.
  EXPECT_EQ((Names{"WORK"}), names("C:\\Work", 0x10));
  EXPECT_EQ(Names{}, names("C:\\Work", 0));
}

TEST_F(FileFinderTest, FailuresSayWhy) {
  FileFinder finder;
  EXPECT_FALSE(finder.found());
  EXPECT_FALSE(finder.findFirst("C:\\Work\\*.ZIP"));
  EXPECT_EQ(dosNoMoreFiles, finder.lastError());
  EXPECT_FALSE(finder.findFirst("C:\\Nowhere\\*.*"));
  EXPECT_EQ(dosPathNotFound, finder.lastError());
  EXPECT_FALSE(finder.findFirst("Q:\\*.*"));
  EXPECT_EQ(dosInvalidDrive, finder.lastError());
  ASSERT_TRUE(finder.findFirst("C:\\Work\\*.DAT"));
  EXPECT_FALSE(finder.findNext());
  EXPECT_FALSE(finder.found());
}

TEST_F(FileFinderTest, SearchBlockLayout) {
  struct tm local = {};
  local.tm_year = 94;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 14;
  local.tm_min = 5;
  local.tm_sec = 10;
  // Lets mktime decide about daylight saving, so the file's local time reads back as 14:05:10.
  local.tm_isdst = -1;
  struct utimbuf times = {std::mktime(&local), std::mktime(&local)};
  ASSERT_EQ(0, ::utime(drive.file("work/MESSAGES.DAT").c_str(), &times));
  ASSERT_EQ(0, ::chmod(drive.file("work/MESSAGES.DAT").c_str(), 0444));

  FileFinder finder("C:\\WORK\\MESSAGES.*");
  ASSERT_TRUE(finder.found());
  const std::uint8_t *block = finder.block();
  EXPECT_EQ(0x21, block[21]); // archive and read-only
  // DOS time keeps seconds halved in five bits: 10 is stored as 5, and an odd second could not be
  // kept.
  EXPECT_EQ((14 << 11) | (5 << 5) | 5, LittleEndian::loadUInt16(block + 22));
  EXPECT_EQ(((1994 - 1980) << 9) | (3 << 5) | 5, LittleEndian::loadUInt16(block + 24));
  EXPECT_EQ(5u, LittleEndian::loadUInt32(block + 26));
  EXPECT_STREQ("MESSAGES.DAT", reinterpret_cast<const char *>(block + 30));
  EXPECT_EQ(0, block[30 + 12]);
  for (int i = 0; i < 21; ++i)
    EXPECT_EQ(0, block[i]);

  EXPECT_EQ(5u, finder.fileSize());
  EXPECT_EQ(0x21, finder.attributes());
  Date date = finder.fileDate();
  EXPECT_EQ(5, date.day);
  EXPECT_EQ(3, date.month);
  // Date counts years from 1900, giving 94, while the packed date above counts from 1980, giving
  // 14.
  EXPECT_EQ(94, date.year);
  Time time = finder.fileTime();
  EXPECT_EQ(14, time.hour);
  EXPECT_EQ(5, time.minute);
  EXPECT_EQ(10, time.second);
}

TEST(FileFinderNames, WhichLinuxNamesFitEightDotThree) {
  struct Case {
    const char *name;
    bool fits;
  } cases[] = {
      {"MESSAGES.DAT", true},   {"readme", true},     {"WORK.$$$", true}, {"_PACKUP.BAT", true},
      {"LONGNAME1.TXT", false}, {"A.TEXT", false},    {"a.b.c", false},   {".hidden", false},
      {"NAME.", false},         {"has space", false}, {"x+y.dat", false}, {"", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.fits, FileFinder::isShortName(c.name)) << c.name;
}

TEST(FileFinderDates, PackingIsLimitedToTheDosRange) {
  std::uint16_t date, time;
  FileFinder::packDateTime(0, date, time); // 1970: before DOS dates begin
  EXPECT_EQ((1 << 5) | 1, date);
  EXPECT_EQ(0, time);
}

} // namespace
