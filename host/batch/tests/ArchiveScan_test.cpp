/*
 * Checks how ArchiveScan judges names and lists the entries of ZIP and ARJ archives, and that it
 * refuses unreadable input. ZIPs are built in memory by ArchiveFixtures; the ARJ comes from the
 * real arj program and is then patched, so that program must be installed.
 */
#include <gtest/gtest.h>

#include "host/batch/ArchiveScan.h"
#include "host/batch/ProcessRunner.h"
#include "host/batch/tests/ArchiveFixtures.h"
#include "host/batch/tests/BatchFixture.h"

namespace {

// Both slash styles and drive letters count as path syntax here, while dots inside a name, as in
// a..b, do not.
TEST(ArchiveScan, SafeNamesStayBelowTheirFolder) {
  struct Case {
    const char *name;
    bool safe;
  } cases[] = {
      {"MYBBS.MSG", true}, {"sub/dir/file", true}, {"a..b", true},      {"..", false},
      {"../x", false},     {"a/../../x", false},   {"a\\..\\x", false}, {"/etc/passwd", false},
      {"\\x", false},      {"C:\\x", false},       {"c:x", false},      {"", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ArchiveScan::isSafeName(c.name), c.safe) << c.name;
}

class ArchiveScanTest : public BatchFixture {};

TEST_F(ArchiveScanTest, ReadsEntriesAndMarksLinks) {
  std::string zip = bbs + "/a.zip";
  // The modes cover a regular file, a folder, a symbolic link and a FIFO; the FIFO is expected to
  // be flagged as a link as well.
  write(zip, ArchiveFixtures::zip({{"MYBBS.MSG", "x"},
                                   {"dir/", "", 040755},
                                   {"link", "/etc", 0120777},
                                   {"fifo", "", 010644}}));
  std::vector<ArchiveScan::Entry> entries;
  std::string error;
  ASSERT_TRUE(ArchiveScan::entries(zip, ArchiveScan::Kind::zip, entries, error)) << error;
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_FALSE(entries[0].isLink);
  EXPECT_TRUE(entries[1].isFolder);
  EXPECT_TRUE(entries[2].isLink);
  EXPECT_TRUE(entries[3].isLink);
  EXPECT_FALSE(ArchiveScan::isSafe(zip, ArchiveScan::Kind::zip, error));
  EXPECT_NE(error.find("link or special file: link"), std::string::npos);

  // An ARJ entry that carries a Unix special-file header (a link) is refused as well.
  write(bbs + "/plain", "data");
  ProcessRunner::Options options;
  options.workingFolder = bbs;
  ASSERT_EQ(ProcessRunner::run({"arj", "a", "-y", "-e", bbs + "/a.arj", "plain"}, options).exitCode,
            0);
  // The unpatched archive passes first, so the link flag seen later must come from the added
  // header.
  ASSERT_TRUE(ArchiveScan::isSafe(bbs + "/a.arj", ArchiveScan::Kind::arj, error)) << error;
  std::string arj = read(bbs + "/a.arj");
  ASSERT_TRUE(ArchiveFixtures::addArjExtendedHeader(arj, "plain", "U\x02/etc/passwd"));
  write(bbs + "/b.arj", arj);
  ASSERT_TRUE(ArchiveScan::entries(bbs + "/b.arj", ArchiveScan::Kind::arj, entries, error))
      << error;
  // The vector still held the four ZIP entries, so this also shows that a scan replaces earlier
  // contents.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "plain");
  EXPECT_TRUE(entries[0].isLink);
}

TEST_F(ArchiveScanTest, RefusesFilesOfAnotherKindOrCutShort) {
  std::string zipBytes = ArchiveFixtures::zip({{"MYBBS.MSG", "x"}});
  // Thirty bytes take away the 22-byte end record and the last 8 bytes of the central directory,
  // leaving the local entry whole.
  write(bbs + "/cut.zip", zipBytes.substr(0, zipBytes.size() - 30));
  write(bbs + "/text", "just some text, no archive at all");
  write(bbs + "/empty", "");
  std::string error;
  std::vector<ArchiveScan::Entry> entries;
  for (ArchiveScan::Kind kind :
       {ArchiveScan::Kind::zip, ArchiveScan::Kind::arj, ArchiveScan::Kind::arc}) {
    EXPECT_FALSE(ArchiveScan::entries(bbs + "/text", kind, entries, error));
    EXPECT_FALSE(ArchiveScan::entries(bbs + "/empty", kind, entries, error));
    // No file of this name is ever written, so this covers a failed open.
    EXPECT_FALSE(ArchiveScan::entries(bbs + "/missing", kind, entries, error));
  }
  EXPECT_FALSE(ArchiveScan::entries(bbs + "/cut.zip", ArchiveScan::Kind::zip, entries, error));
}

} // namespace
