/*
 * Runs the user command against a BBS folder that the init command makes afresh for each test. The
 * tests change users through command words alone and then look at the result in the user base
 * itself, so a command that reports success without storing anything is caught. The starting users
 * that init writes, among them Sysop and Anna Koivu, are what the later checks count on.
 */
#include <gtest/gtest.h>

#include "host/commands/BbsCommands.h"
#include "host/commands/tests/CommandRunner.h"
#include "host/storage/users/PasswordHash.h"
#include "host/storage/users/UserBase.h"
#include "testkit/TempFolder.h"

namespace {

class UserCommandTest : public ::testing::Test {
protected:
  // With ASSERT a failed init ends the test here, before its body runs against a folder that holds
  // no user base.
  void SetUp() override {
    bbs = folder.file("bbs");
    ASSERT_EQ(runCommand(initCommand, {"init", bbs, "--modules", ""}), 0);
  }
  // Puts the command name and --dir in front, so the tests list only the words that differ. It
  // returns the exit code.
  int user(std::vector<std::string> words) {
    words.insert(words.begin(), {"user", "--dir", bbs});
    return runCommand(userCommand, words);
  }
  // Opens the user base anew on each call, so the result comes from the files and not from
  // something kept since an earlier command.
  BbsUser read(const std::string &name) {
    UserBase base{BbsFolder(bbs)};
    BbsUser user;
    int number = base.find(name);
    EXPECT_GE(number, 0) << name;
    base.read(number, user);
    return user;
  }

  TempFolder folder;
  std::string bbs;
};

TEST_F(UserCommandTest, AddThenChangePasswordAndLevel) {
  ASSERT_EQ(
      user({"add", "Pekka Salo", "--password", "first", "--level", "20", "--location", "Oulu"}), 0);
  BbsUser added = read("pekka salo");
  EXPECT_EQ(added.level(), 20);
  EXPECT_EQ(added.location(), "Oulu");
  EXPECT_TRUE(PasswordHash::verify("first", added.passwordHash()));

  // The name is given in capitals here and in small letters above; both must find the same user.
  ASSERT_EQ(user({"set-password", "PEKKA SALO", "--password", "second"}), 0);
  ASSERT_EQ(user({"set-level", "Pekka Salo", "--level", "50"}), 0);
  BbsUser changed = read("Pekka Salo");
  // The old password has to stop working too, since a command that stored nothing would still
  // accept it.
  EXPECT_FALSE(PasswordHash::verify("first", changed.passwordHash()));
  EXPECT_TRUE(PasswordHash::verify("second", changed.passwordHash()));
  EXPECT_EQ(changed.level(), 50);
  EXPECT_EQ(changed.location(), "Oulu");
  EXPECT_EQ(user({"list"}), 0);
}

TEST_F(UserCommandTest, SetFlagsReplacesTheFlagsAUserHolds) {
  const struct {
    const char *flags;
    const char *held; // AccessFlags::toText afterwards
  } cases[] = {
      {"ab3", "AB--------------------------3---"},
      {"Z6", "-------------------------Z-----6"},
      {"-", "--------------------------------"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456", "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456"},
  };
  // The cases work on one user in turn, so each starts with the flags of the one before: "Z6"
  // after "ab3" must leave no A, B or 3, and "-" clears them all.
  for (const auto &c : cases) {
    ASSERT_EQ(user({"set-flags", "anna koivu", c.flags}), 0) << c.flags;
    EXPECT_STREQ(read("Anna Koivu").accessFlags().toText().text(), c.held) << c.flags;
  }
  ASSERT_EQ(user({"set-flags", "Anna Koivu", "AB3"}), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(user({"list"}), 0);
  std::string listing = testing::internal::GetCapturedStdout();
  // The listing shows the held flags alone, without the dashes of toText(); the spaces around them
  // make sure that no further flag is shown.
  EXPECT_NE(listing.find(" AB3 "), std::string::npos) << listing;
  // The rest of the record stays.
  EXPECT_EQ(read("Anna Koivu").level(), 20);
  EXPECT_EQ(read("Anna Koivu").location(), "Kemi, Finland");
}

// Exit code 1 stands for a name, level or password that cannot be used, 2 for words the command
// does not accept. A level that is missing, above 65535 or not a number ("1O" ends in a letter)
// gives 1, while a bad flag text gives 2.
TEST_F(UserCommandTest, MistakesChangeNothing) {
  struct Case {
    std::vector<std::string> words;
    int code;
  } cases[] = {
      {{"add", "Sysop", "--password", "x", "--level", "10"}, 1}, // the name is taken
      {{"add", "New One", "--password", "x"}, 1},                // no level
      {{"add", "New One", "--password", "x", "--level", "70000"}, 1},
      {{"add", "New One", "--password", "x", "--level", "1O"}, 1},
      {{"set-level", "Nobody", "--level", "10"}, 1},
      {{"set-password", "Sysop", "--password", ""}, 1},
      {{"remove", "Sysop"}, 2},
      {{"list", "--colour"}, 2},
      {{"set-flags", "Sysop", "A7"}, 2}, // there is no flag 7
      {{"set-flags", "Sysop", "A,B"}, 2},
      {{"set-flags", "Sysop", ""}, 2},
      {{"set-flags", "Sysop"}, 2},
      {{"set-flags", "Nobody", "A"}, 1},
      {{}, 2},
  };
  for (const Case &c : cases) {
    std::string shown;
    for (const std::string &word : c.words)
      shown += word + " ";
    EXPECT_EQ(user(c.words), c.code) << shown;
  }
  // Six is the number of users init made, so none of the refused adds left a record behind. Sysop,
  // named in most cases, must still have the first password, level and flags.
  EXPECT_EQ(UserBase(BbsFolder(bbs)).count(), 6);
  EXPECT_TRUE(PasswordHash::verify("demo", read("Sysop").passwordHash()));
  EXPECT_EQ(read("Sysop").level(), 255);
  EXPECT_EQ(read("Sysop").accessFlags().value(), 0u);
}

TEST_F(UserCommandTest, AFolderWithoutABbsIsRefused) {
  EXPECT_EQ(runCommand(userCommand, {"user", "--dir", folder.file("none"), "list"}), 1);
}

} // namespace
