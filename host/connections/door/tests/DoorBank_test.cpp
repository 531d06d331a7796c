// The time bank through the door: a deposit takes minutes from this call, the board is told so
// in MODUSER.DAT, and the account stays in our user record for the next call.
#include "host/connections/door/ModUserFile.h"
#include "host/connections/door/tests/DoorFixture.h"
#include "host/connections/door/tests/DoorProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

class DoorBankTest : public DoorFixture {};

TEST_F(DoorBankTest, ADepositIsToldToTheBoardAndKeptInTheRecord) {
  const char *build = std::getenv("TVX_BUILD_DIR");
  std::string bank = std::string(build != nullptr ? build : ".") + "/modules/horavex.so";
  if (!std::filesystem::exists(bank))
    GTEST_SKIP() << "horavex.so is not built";
  std::filesystem::copy_file(bank, bbs + "/horavex.so");
  writeFile(nodeFolder + "/DOOR32.SYS", "0\r\n-1\r\n38400\r\nBoard\r\n5\r\nMikko Laine\r\n"
                                        "Mikko Laine\r\n50\r\n60\r\n1\r\n1\r\n");
  BbsUser before;
  ASSERT_TRUE(storedUser("Mikko Laine", before));

  DoorProcess door(DoorProcess::Link::Pty,
                   {"--dir", bbs, "-D", nodeFolder, "--idle", "0", "horavex"},
                   root + "/stderr.txt");
  ASSERT_TRUE(door.waitFor("to continue.")) << door.output();
  door.send("\r");
  ASSERT_TRUE(door.waitFor("Select")) << door.output();
  door.send("D");
  ASSERT_TRUE(door.waitFor("KByte")) << door.output();
  door.send("T");
  ASSERT_TRUE(door.waitFor("Enter amount of time to deposit")) << door.output();
  size_t asked = door.output().size();
  door.send("30\r");
  ASSERT_TRUE(door.waitFor("Select", 5000, asked)) << door.output();
  door.send("Q");
  EXPECT_EQ(door.exitCode(), 0);

  EXPECT_EQ(readFile(nodeFolder + "/MODUSER.DAT"), ModUserFile::text(50, -30));
  BbsUser after;
  ASSERT_TRUE(storedUser("Mikko Laine", after));
  // The bank's fields of the record (0x384 to 0x3A8) hold the deposit now.
  EXPECT_FALSE(std::equal(before.data() + 0x384, before.data() + 0x3A8, after.data() + 0x384));
  EXPECT_EQ(readFile(root + "/stderr.txt"), "");
}

} // namespace
