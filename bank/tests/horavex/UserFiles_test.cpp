// The host's user files as a sysop finds them after a crash or a full disk, through the built
// tvxhost on a demo BBS: a short UsersTx.Bbs is rebuilt from Users.Tvx before the bank lists the
// accounts, a Users.Tvx cut off in the middle of a record is reported and its slot never handed
// to a new user, and a caller whose record cannot be stored is told so.
#include "DemoBbs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../ScreenGrid.h"

namespace {

std::string textOf(const std::vector<std::uint8_t> &bytes) {
  return std::string(bytes.begin(), bytes.end());
}

void cutFile(const std::string &path, std::uintmax_t size) {
  std::filesystem::resize_file(path, size);
}

class UserFilesOnDemoBbs : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(bbs_.create()); }

  std::string log() const { return textOf(DemoBbs::readFile(bbs_.path("Tvxhost.Log"))); }

  DemoBbs bbs_;
};

TEST_F(UserFilesOnDemoBbs, AShortUsersTxIsRebuiltFromTheUserFileBeforeTheBankListsTheAccounts) {
  std::vector<std::uint8_t> users = DemoBbs::readFile(bbs_.path("Users.Tvx"));
  const int userCount = static_cast<int>(users.size() / DemoBbs::userRecordSize);
  ASSERT_EQ(userCount, 6);
  // Mikko's record cut in the middle, Liisa's, Olli's and Juha's gone.
  cutFile(bbs_.path("UsersTx.Bbs"), 2 * DemoBbs::extensionRecordSize + 100);

  // The intro screen, L with an empty search text, its pause, quit.
  ASSERT_EQ(bbs_.runBank("Anna Koivu", "\\rL\\r\\rQ"), 0);
  ScreenGrid list = bbs_.screenUpTo("List Accounts");
  // Every account with a balance, as the user file holds it.
  EXPECT_EQ(list.row(5).substr(0, 64),
            "Anna Koivu                               45    300      0      0");
  EXPECT_EQ(list.row(6).substr(0, 64),
            "Mikko Laine                              10   1200      0      0");
  EXPECT_EQ(list.row(7).substr(0, 64),
            "Juha Niemi                              240   5000      0      0");

  std::vector<std::uint8_t> extension = DemoBbs::readFile(bbs_.path("UsersTx.Bbs"));
  ASSERT_EQ(extension.size(), static_cast<std::size_t>(userCount * DemoBbs::extensionRecordSize));
  for (int n = 0; n < userCount; ++n) {
    const std::uint8_t *user = users.data() + n * DemoBbs::userRecordSize;
    const std::uint8_t *record = extension.data() + n * DemoBbs::extensionRecordSize;
    EXPECT_STREQ(reinterpret_cast<const char *>(record), reinterpret_cast<const char *>(user + 4))
        << n;
    // The bank's counters and dates (0x89-0xA1) and the area selection (176) as mirrored.
    EXPECT_EQ(std::memcmp(record + 0x89, user + 0x384, 16), 0) << n;
    EXPECT_EQ(std::memcmp(record + 176, user + 0x2E3, 125), 0) << n;
  }
  EXPECT_NE(log().find("rebuilt 4 records of UsersTx.Bbs"), std::string::npos) << log();
}

TEST_F(UserFilesOnDemoBbs, AUserFileCutMidRecordIsReportedAndItsSlotIsNeverReused) {
  // Juha's record (the last) loses its second half.
  std::uintmax_t cut = 5 * DemoBbs::userRecordSize + 700;
  cutFile(bbs_.path("Users.Tvx"), cut);

  pid_t list = bbs_.start({"user", "--dir", bbs_.folder(), "list"}, bbs_.path("list.out"));
  EXPECT_EQ(DemoBbs::wait(list), 0);
  std::string out = textOf(DemoBbs::readFile(bbs_.path("list.out")));
  EXPECT_NE(out.find("Olli Tammi"), std::string::npos) << out;
  EXPECT_NE(out.find("   5  (damaged: this record is cut off"), std::string::npos) << out;

  // A new user is refused rather than given the damaged slot.
  pid_t add = bbs_.start({"user", "--dir", bbs_.folder(), "add", "Uusi Soittaja", "--level", "10",
                          "--password", "uusi-pass"},
                         "/dev/null");
  EXPECT_EQ(DemoBbs::wait(add), 1);
  EXPECT_EQ(std::filesystem::file_size(bbs_.path("Users.Tvx")), cut);

  // A call reports the damage in the host log.
  ASSERT_EQ(bbs_.runBank("Anna Koivu", "\\rQ"), 0);
  EXPECT_NE(log().find("! the user file Users.Tvx is damaged: it ends in a cut-off record "
                       "(record 5 has 700 of 1331 bytes)"),
            std::string::npos)
      << log();
  EXPECT_EQ(std::filesystem::file_size(bbs_.path("Users.Tvx")), cut);
}

// The BBS folder cannot be written (as for a caller of another owner; root runs the host as
// nobody): the deposit cannot be stored, the host log says so and the caller reads it.
TEST_F(UserFilesOnDemoBbs, ACallerWhoseRecordCannotBeStoredIsToldSo) {
  std::string folder = bbs_.folder();
  std::string parent = std::filesystem::path(folder).parent_path();
  std::string screen = parent + "/screen.txt";
  for (const std::string &file : {bbs_.path("Tvxhost.Log"), screen}) {
    std::ofstream(file).flush();
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  }
  std::vector<std::uint8_t> before = DemoBbs::readFile(bbs_.path("Users.Tvx"));
  // The files belong to the caller of the host (nobody, when the test runs as root), the folder
  // does not, and nobody may add to it. The node's own folder is there already and writable.
  std::filesystem::create_directories(folder + "/Nodes/1");
  if (geteuid() == 0) {
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
      ASSERT_EQ(chown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
  }
  ASSERT_EQ(chmod(parent.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);

  std::vector<std::string> words =
      bbs_.runWords("Anna Koivu", "\\rDT5\\rQ", parent + "/unused-capture");
  words.erase(words.begin() + 7, words.begin() + 9); // no capture: the folder is not writable
  words.insert(words.end() - 1, {"--screen", screen});
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    if (chdir(folder.c_str()) != 0 ||
        (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)))
      _exit(126);
    std::string program = std::string(std::getenv("TVX_BUILD_DIR")) + "/host/tvxhost";
    std::vector<char *> argv{program.data()};
    for (std::string &word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int code = DemoBbs::wait(child);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(code, 0);

  std::string shown = textOf(DemoBbs::readFile(screen));
  EXPECT_NE(shown.find("Your user record could not be saved: the BBS cannot write its files."),
            std::string::npos)
      << shown;
  EXPECT_NE(log().find("! the caller's record could not be saved"), std::string::npos) << log();
  EXPECT_EQ(DemoBbs::readFile(bbs_.path("Users.Tvx")), before);
}

} // namespace
