/*
 * Checks how DOS paths are mapped to Linux paths and back, and how file operations report DOS
 * errors. The environment variable TVX_DRIVES assigns a folder to each drive letter, and changes
 * to it take effect on the next lookup. Below that folder each component is looked up without
 * regard to letter case, and a name that is not found keeps the spelling asked for. Relative paths
 * depend on the working folder of the process, so the tests set it explicitly.
 */
#include "common/DosPath.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/DosError.h"
#include "testkit/Environment.h"
#include "testkit/TempDrive.h"

namespace {

class DosPathTest : public ::testing::Test {
protected:
  void SetUp() override {
    drive.makeFolder("tx");
    drive.write("tx/USERSTX.BBS", "u");
    // DATA and Data differ only in case, and only Data holds file.txt. Lookups settle on DATA, so
    // C:\Data\FILE.TXT counts as missing.
    drive.makeFolder("DATA");
    drive.makeFolder("Data");
    drive.write("Data/file.txt", "f");
    drive.makeFolder("work/qwk");
  }
  TempDrive drive{"tvx-common"};
};

TEST_F(DosPathTest, ResolvesComponentsIgnoringCase) {
  // directoryExists speaks of the folder that holds the last component, exists of the whole path.
  // For C:\Tx\New.Dat the first is true and the second false, which is what creating a file needs.
  struct Case {
    const char *dosPath;
    const char *linuxBelowRoot;
    bool directoryExists;
    bool exists;
  } cases[] = {
      {"C:\\Tx\\Userstx.Bbs", "tx/USERSTX.BBS", true, true},
      {"c:/TX//userstx.bbs", "tx/USERSTX.BBS", true, true},
      {"C:\\tx\\\\USERSTX.BBS\\", "tx/USERSTX.BBS", true, true},
      {"C:\\Tx\\New.Dat", "tx/New.Dat", true, false},
      {"C:\\Missing\\Sub\\File.Txt", "Missing/Sub/File.Txt", false, false},
      {"C:\\tx\\..\\..\\..\\TX\\.\\userstx.bbs", "tx/USERSTX.BBS", true, true},
      // Of two spellings the first in byte order, whatever the spelling asked for.
      {"C:\\Data\\x", "DATA/x", true, false},
      {"C:\\DATA\\x", "DATA/x", true, false},
      {"C:\\data\\x", "DATA/x", true, false},
      {"C:\\Data\\FILE.TXT", "DATA/FILE.TXT", true, false},
      {"C:\\WORK\\Qwk", "work/qwk", true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dosPath);
    DosPath::Resolved resolved;
    // A missing target is not an error: resolve still returns dosOk with a usable path. Doubled
    // and trailing separators are dropped, and ".." at the drive root stays there.
    ASSERT_EQ(dosOk, DosPath::resolve(c.dosPath, resolved));
    EXPECT_EQ(drive.file(c.linuxBelowRoot), resolved.linuxPath);
    EXPECT_EQ(c.directoryExists, resolved.directoryExists);
    EXPECT_EQ(c.exists, resolved.exists);
  }
}

TEST_F(DosPathTest, DriveRootAndUnmappedDrives) {
  EXPECT_EQ(drive.path(), DosPath::toLinux("C:\\"));
  EXPECT_EQ(drive.path(), DosPath::toLinux("c:"));
  DosPath::Resolved resolved;
  EXPECT_EQ(dosInvalidDrive, DosPath::resolve("Q:\\FILE.TXT", resolved));
  // toLinux has no error code; an empty string is its sign of failure.
  EXPECT_EQ("", DosPath::toLinux("Q:\\FILE.TXT"));
  EXPECT_EQ(dosPathNotFound, DosPath::resolve("", resolved));
  EXPECT_FALSE(DosPath::exists("Q:\\TX"));
}

TEST_F(DosPathTest, DriveTableFollowsTheVariable) {
  TempDrive second("tvx-common");
  second.write("ONE", "1");
  // Lower-case letters, a trailing slash and an entry that is no mapping.
  std::string table = "c=" + drive.path() + "/;d=" + second.path() + ";junk";
  ::setenv("TVX_DRIVES", table.c_str(), 1);
  EXPECT_EQ(second.file("ONE"), DosPath::toLinux("D:\\one"));
  // The trailing slash in the table must not lead to a doubled slash in the result.
  EXPECT_EQ(drive.file("tx"), DosPath::toLinux("C:\\TX"));
  ::setenv("TVX_DRIVES", ("C=" + drive.path()).c_str(), 1);
  // The new table replaces the old one completely, so D: is unknown again.
  EXPECT_EQ("", DosPath::toLinux("D:\\one"));
}

// Threads that resolve their first paths at the same moment after the table
// changed (a transfer's relay threads and the call) all find the drive.
TEST_F(DosPathTest, ThreadsResolvingAtOnceAfterTheTableChangedAllFindTheDrive) {
  const std::string expected = drive.file("tx");
  for (int round = 0; round < 100; ++round) {
    // Two spellings of one table: each change makes the next resolve parse it again.
    std::string table = "C=" + drive.path() + (round % 2 == 0 ? "/" : "");
    ::setenv("TVX_DRIVES", table.c_str(), 1);
    // Each thread reports here and then spins until all six are running, so that their lookups
    // start as close together as possible.
    std::atomic<int> ready{0};
    // The vector has its full size before the threads start. Each thread writes only its own
    // element, so no lock is needed, and the results are read after the joins.
    std::vector<std::string> found(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < found.size(); ++i)
      threads.emplace_back([&, i] {
        ++ready;
        while (ready < static_cast<int>(found.size())) {
        }
        found[i] = DosPath::toLinux("C:\\TX");
      });
    for (std::thread &thread : threads)
      thread.join();
    for (const std::string &path : found)
      ASSERT_EQ(expected, path) << "round " << round;
  }
}

TEST_F(DosPathTest, RelativePathsFollowTheWorkingDirectory) {
  // The process now stands in a folder of drive C:, so plain names and the form "C:name" both
  // start from tx.
  WorkingFolder inside(drive.file("tx"));
  EXPECT_EQ(drive.file("tx/USERSTX.BBS"), DosPath::toLinux("Userstx.Bbs"));
  EXPECT_EQ(drive.file("tx/USERSTX.BBS"), DosPath::toLinux("C:userstx.bbs"));
  EXPECT_EQ(drive.file("tx/USERSTX.BBS"), DosPath::toLinux("..\\Tx\\Userstx.Bbs"));
  // Rooted without a drive: the root of the current drive.
  EXPECT_EQ(drive.file("tx/USERSTX.BBS"), DosPath::toLinux("\\TX\\userstx.bbs"));
  // A leading "/" is a Linux absolute path even here.
  EXPECT_EQ(drive.file("tx/USERSTX.BBS"),
            DosPath::toLinux((drive.path() + "/TX/Userstx.bbs").c_str()));
}

TEST_F(DosPathTest, OutsideEveryDriveLinuxPathsPassThrough) {
  TempDrive other("tvx-common");
  other.write("Name.txt", "x");
  ::setenv("TVX_DRIVES", ("C=" + drive.path()).c_str(), 1);
  WorkingFolder outside(other.path());
  // Letter case is ignored outside the drives as well: NAME.TXT finds Name.txt.
  EXPECT_EQ(other.file("Name.txt"), DosPath::toLinux("NAME.TXT"));
  EXPECT_EQ(other.file("Name.txt"), DosPath::toLinux((other.path() + "/name.TXT").c_str()));
  // The drive-relative form falls back to the drive's root.
  EXPECT_EQ(drive.file("tx"), DosPath::toLinux("C:tx"));
}

TEST_F(DosPathTest, LinuxPathsInsideADriveGiveDosPaths) {
  std::string dos;
  ASSERT_TRUE(DosPath::toDos(drive.file("work/qwk"), dos));
  EXPECT_EQ("C:\\work\\qwk", dos);
  // The drive root is the one case with a closing backslash; "C:" alone would be a drive-relative
  // path.
  ASSERT_TRUE(DosPath::toDos(drive.path(), dos));
  EXPECT_EQ("C:\\", dos);
  EXPECT_FALSE(DosPath::toDos("/proc/self", dos));
}

// Name and extension are matched apart, so "*.*" accepts README while "*" and "*." accept only
// names without an extension. A "?" may stand for nothing at the end of a part, as in "*.BB?" with
// USERS.BB. Letters after a star still count: A*B.TXT refuses AxxC.txt.
TEST(DosPatternTest, MatchesLikeDos) {
  struct Case {
    const char *pattern;
    const char *name;
    bool matches;
  } cases[] = {
      {"*.*", "MESSAGES.DAT", true},    {"*.*", "README", true},
      {"*.*", "archive.tar.gz", true},  {"*.QWK", "tvx.qwk", true},
      {"*.QWK", "tvx.rep", false},      {"*.", "README", true},
      {"*.", "READ.ME", false},         {"*", "README", true},
      {"*", "READ.ME", false},          {"MSG?.TXT", "msg1.txt", true},
      {"MSG?.TXT", "MSG.TXT", true}, // "?" past the end of the name
      {"MSG?.TXT", "MSG12.TXT", false}, {"FILE????.*", "FILE.BAT", true},
      {"A*B.TXT", "AxxB.txt", true},    {"A*B.TXT", "AxxC.txt", false},
      {"??.DAT", "ABC.DAT", false},     {"USERSTX.BBS", "UsersTx.Bbs", true},
      {"*.BB?", "USERS.BBS", true},     {"*.BB?", "USERS.BB", true},
      {"*.BB?", "USERS.BBSX", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.matches, DosPath::matchesPattern(c.pattern, c.name))
        << c.pattern << " against " << c.name;
}

TEST_F(DosPathTest, FileOperationsAndTheirErrors) {
  EXPECT_TRUE(DosPath::exists("C:\\TX\\USERSTX.BBS"));
  EXPECT_TRUE(DosPath::isDirectory("C:\\Tx"));
  EXPECT_FALSE(DosPath::isDirectory("C:\\Tx\\Userstx.Bbs"));

  // The two codes tell which part is missing: the file itself here, its folder in the next line.
  EXPECT_EQ(dosFileNotFound, DosPath::removeFile("C:\\TX\\NONE.DAT"));
  EXPECT_EQ(dosPathNotFound, DosPath::removeFile("C:\\NONE\\NONE.DAT"));
  EXPECT_EQ(dosInvalidDrive, DosPath::removeFile("Q:\\NONE.DAT"));
  EXPECT_EQ(dosAccessDenied, DosPath::removeFile("C:\\TX"));

  EXPECT_EQ(dosOk, DosPath::makeDirectory("C:\\Tx\\Sub"));
  EXPECT_TRUE(drive.exists("tx/Sub"));
  // SUB is the same name as the existing Sub to DOS, so no second folder may appear beside it.
  EXPECT_EQ(dosAccessDenied, DosPath::makeDirectory("C:\\TX\\SUB"));
  EXPECT_EQ(dosPathNotFound, DosPath::makeDirectory("C:\\None\\Sub"));

  drive.write("tx/Sub/inner", "i");
  // A folder that still holds a file is not removed; it has to be emptied first.
  EXPECT_EQ(dosAccessDenied, DosPath::removeDirectory("C:\\tx\\sub"));
  EXPECT_EQ(dosOk, DosPath::removeFile("C:\\TX\\SUB\\INNER"));
  EXPECT_EQ(dosOk, DosPath::removeDirectory("C:\\tx\\sub"));
  EXPECT_FALSE(drive.exists("tx/Sub"));
  // For a folder a missing last component is path not found, unlike removeFile, which reports file
  // not found.
  EXPECT_EQ(dosPathNotFound, DosPath::removeDirectory("C:\\tx\\sub"));
}

TEST_F(DosPathTest, RenameKeepsExistingTargets) {
  drive.write("tx/WORK.$$$", "new");
  // The Linux rename call would silently replace the target. DOS refuses, so the old file must
  // stay unchanged.
  EXPECT_EQ(dosAccessDenied, DosPath::rename("C:\\Tx\\Work.$$$", "C:\\Tx\\Userstx.Bbs"));
  EXPECT_EQ("u", drive.read("tx/USERSTX.BBS"));

  EXPECT_EQ(dosOk, DosPath::removeFile("C:\\Tx\\Userstx.Bbs"));
  EXPECT_EQ(dosOk, DosPath::rename("C:\\Tx\\Work.$$$", "C:\\Tx\\Userstx.Bbs"));
  // With the old file gone, the new one takes the spelling given in the call, not the earlier
  // upper-case one.
  EXPECT_EQ("new", drive.read("tx/Userstx.Bbs"));
  EXPECT_FALSE(drive.exists("tx/WORK.$$$"));

  // A change of letter case only renames the file itself.
  EXPECT_EQ(dosOk, DosPath::rename("C:\\Tx\\Userstx.Bbs", "C:\\Tx\\USERSTX.BBS"));
  EXPECT_TRUE(drive.exists("tx/USERSTX.BBS"));
  EXPECT_FALSE(drive.exists("tx/Userstx.Bbs"));

  // Into another directory; the source must exist and the target folder too.
  EXPECT_EQ(dosOk, DosPath::rename("C:\\TX\\USERSTX.BBS", "C:\\Data\\Moved.Bbs"));
  EXPECT_EQ("new", drive.read("DATA/Moved.Bbs")); // C:\Data is the folder DATA
  EXPECT_EQ(dosFileNotFound, DosPath::rename("C:\\TX\\USERSTX.BBS", "C:\\TX\\X"));
  EXPECT_EQ(dosPathNotFound, DosPath::rename("C:\\Data\\Moved.Bbs", "C:\\None\\X"));
}

} // namespace
