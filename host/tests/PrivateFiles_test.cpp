// What tvxhost makes holds password hashes, private mail and logs: only its own user may read
// it, whatever the umask of the shell that started it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/Program.h"
#include "testkit/TempFolder.h"

namespace {

using Result = RunResult;

// Gives -1 when stat fails, so a missing file fails the comparison with its expected mode. The
// mask drops the file type: a regular file's 0100600 comes back as 0600.
int modeOf(const std::string &path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
}

class PrivateFiles : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    // The umask belongs to the whole process and is inherited by the programs it starts, so
    // TearDown has to put the old one back. Under 022 a file asked for with 0666 gets 0644, which
    // the checks for 0600 would catch.
    saved_ = umask(022); // a usual shell: what it makes is readable by everyone
  }
  void TearDown() override { umask(saved_); }
  TempFolder folder_{"tvx-private"};
  // Initialised from folder_, so it must stay declared after it.
  std::string root_ = folder_.path();
  mode_t saved_ = 0;
};

TEST_F(PrivateFiles, InitMakesTheBbsReadableByItsUserOnlyAndSaysSo) {
  std::string bbs = root_ + "/bbs";
  Result init = hostShell("init '" + bbs + "'");
  ASSERT_EQ(init.code, 0) << init.output;
  EXPECT_NE(init.output.find("readable by this user only (files\n0600, folders 0700)"),
            std::string::npos)
      << init.output;
  Result run = hostShell("run --dir '" + bbs + "' --user 'Anna Koivu' --quiet lastcall");
  ASSERT_EQ(run.code, 0) << run.output;

  struct Case {
    const char *name;
    int mode;
  };
  // The empty name stands for the BBS folder itself.
  const Case cases[] = {
      {"", 0700},
      {"Screens", 0700},
      {"Users.Tvx", 0600},
      {"UsersTx.Bbs", 0600},
      {"UsersIdx.Bbs", 0600},
      {"Messages.db", 0600},
      {"BINLOG.TX", 0600},
      {"Config.Tvx", 0600},
      {"Tvxhost.Log", 0600},
  };
  for (const Case &c : cases)
    EXPECT_EQ(modeOf(bbs + "/" + c.name), c.mode) << c.name;
}

TEST_F(PrivateFiles, ExistingFilesAndFoldersKeepTheirModes) {
  std::string bbs = root_ + "/shared";
  // The umask takes bits from the mode at creation, so the modes are set by chmod afterwards.
  ASSERT_TRUE(std::filesystem::create_directory(bbs));
  ::chmod(bbs.c_str(), 0750);
  { std::ofstream(bbs + "/Tvxhost.Log") << "2026-01-01 00:00:00 node 0 > earlier line\n"; }
  ::chmod((bbs + "/Tvxhost.Log").c_str(), 0640);
  Result init = hostShell("init '" + bbs + "'");
  ASSERT_EQ(init.code, 0) << init.output;
  Result run = hostShell("run --dir '" + bbs + "' --user 'Anna Koivu' --quiet lastcall");
  ASSERT_EQ(run.code, 0) << run.output;
  // 0750 and 0640 differ from both the private modes and the umask's defaults, so tightening or
  // recreating either would show.
  EXPECT_EQ(modeOf(bbs), 0750);
  EXPECT_EQ(modeOf(bbs + "/Tvxhost.Log"), 0640);
  // Not there before init, so it gets the private mode even inside a shared folder.
  EXPECT_EQ(modeOf(bbs + "/Users.Tvx"), 0600);
}

} // namespace
