/*
 * Checks how the bank's rules for one user level are read from a profile in a directory. The tests
 * write a profile, load the rules for a level and compare the fields. Two kinds of fallback are
 * told apart: numbers come as a block from one section, while flags are looked up key by key. The
 * General section holds the settings that do not depend on the level.
 */
#include "bank/BankRules.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "testkit/TempFolder.h"

namespace {

class BankRulesTest : public ::testing::Test {
protected:
  // Binary mode keeps the line ends as the test wrote them, \r\n or \n. Opening truncates the
  // file, so a second call replaces the profile, and the stream closes on return, before load
  // reads it.
  void writeProfile(const std::string &text) {
    std::ofstream out(directory_ + "Horavex.Ini", std::ios::binary);
    out << text;
  }
  BankRules load(std::uint16_t level) { return loadBankRules(directory_.c_str(), level); }

  TempFolder folder_{"bankrules"};
  // Initialised from folder_, so it must stay declared after it. The slash is needed because the
  // file name is appended directly.
  std::string directory_ = folder_.path() + "/";
};

void expectDefaultNumbers(const BankRules &rules) {
  EXPECT_EQ(rules.maxTimeBalance, 1440);
  EXPECT_EQ(rules.maxTimeDeposit, 1440);
  EXPECT_EQ(rules.maxTimeWithdraw, 1440);
  EXPECT_EQ(rules.maxTimeLoan, 1440);
  EXPECT_EQ(rules.timeRedemption, 31);
  EXPECT_EQ(rules.timeIntrest, 10);
  EXPECT_EQ(rules.costPerMinute, 20);
  EXPECT_EQ(rules.maxKbyteBalance, 1024);
  EXPECT_EQ(rules.maxKbyteDeposit, 1024);
  EXPECT_EQ(rules.maxKbyteWithdraw, 1024);
  EXPECT_EQ(rules.maxKbyteLoan, 1024);
  EXPECT_EQ(rules.kbyteRedemption, 31);
  EXPECT_EQ(rules.kbyteIntrest, 10);
  EXPECT_EQ(rules.costPerKByte, 20);
}

void expectDefaultFlags(const BankRules &rules) {
  EXPECT_TRUE(rules.canTransferTime);
  EXPECT_TRUE(rules.canTransferKbyte);
  EXPECT_TRUE(rules.writeTransferMsg);
  EXPECT_TRUE(rules.hasAccessRights);
}

TEST_F(BankRulesTest, NoFileGivesEveryDefault) {
  BankRules rules = load(10);
  expectDefaultNumbers(rules);
  expectDefaultFlags(rules);
  EXPECT_EQ(rules.messageBoard, 1);
  EXPECT_STREQ(rules.noAccessScreen.text(), "");
  EXPECT_STREQ(rules.externalSupport.text(), "");
  EXPECT_FALSE(rules.hideSysop);
  EXPECT_FALSE(rules.hideIntroScreen);
}

// The level's own section decides for all numbers at once: a key it lacks is 0, not the default of
// 1440 or 20.
TEST_F(BankRulesTest, OwnLevelSectionGivesEveryNumberMissingKeysAsZero) {
  writeProfile("[LEVEL 10]\r\nMaxTimeBalance = 60\r\n[OTHERS]\r\nMaxTimeDeposit=77\r\n"
               "CanTransferTime=No\r\n");
  BankRules rules = load(10);
  EXPECT_EQ(rules.maxTimeBalance, 60);
  EXPECT_EQ(rules.maxTimeDeposit, 0); // OTHERS is not consulted for numbers
  EXPECT_EQ(rules.maxTimeWithdraw, 0);
  EXPECT_EQ(rules.maxTimeLoan, 0);
  EXPECT_EQ(rules.costPerMinute, 0);
  EXPECT_EQ(rules.costPerKByte, 0);
  EXPECT_EQ(rules.kbyteIntrest, 0);
  // Flags fall back per key: OTHERS, then the default.
  EXPECT_FALSE(rules.canTransferTime);
  EXPECT_TRUE(rules.canTransferKbyte);
  EXPECT_TRUE(rules.hasAccessRights);
}

// Level 100 does not inherit from LEVEL 10 below it; a section counts only for exactly its own
// level. OTHERS then supplies the whole block, again with 0 for missing keys.
TEST_F(BankRulesTest, LevelsWithoutTheirOwnSectionUseOthersByExactLevel) {
  writeProfile("[LEVEL 10]\nMaxTimeBalance=60\n[Others]\nMaxTimeBalance=200\nCostPerMinute=-1\n");
  BankRules rules = load(5);
  EXPECT_EQ(rules.maxTimeBalance, 200);
  EXPECT_EQ(rules.costPerMinute, 65535); // 16 bits, unsigned
  EXPECT_EQ(rules.maxTimeDeposit, 0);
  EXPECT_EQ(rules.timeRedemption, 0);
  expectDefaultFlags(rules);
  EXPECT_EQ(load(100).maxTimeBalance, 200);
  EXPECT_EQ(load(10).maxTimeBalance, 60);
}

// With no section that applies, the defaults return, although the file exists. Zeros come only
// from a section that was found but lacks the key.
TEST_F(BankRulesTest, NeitherSectionGivesTheDefaultNumbers) {
  writeProfile("[LEVEL 10]\nMaxTimeBalance=60\n");
  expectDefaultNumbers(load(20));
}

// An unknown or empty value counts as a missing key: maybe with No in OTHERS gives false, and
// maybe alone gives the default, true. A valid value in the level's section wins over OTHERS, as
// off does over yes.
TEST_F(BankRulesTest, AFlagWithAnUnknownValueFallsBack) {
  struct Case {
    const char *levelValue;
    const char *othersValue; // null: no such key in OTHERS
    bool expected;
  } cases[] = {
      {"maybe", "No", false}, {"maybe", nullptr, true}, {"off", "yes", false},
      {"Y", "No", true},      {"", "N", false},         {"ON", nullptr, true},
  };
  for (const Case &c : cases) {
    std::string text = "[LEVEL 20]\nHasAccessRights=" + std::string(c.levelValue) + "\n[OTHERS]\n";
    if (c.othersValue != nullptr)
      text += "HasAccessRights=" + std::string(c.othersValue) + "\n";
    writeProfile(text);
    EXPECT_EQ(load(20).hasAccessRights, c.expected) << c.levelValue;
  }
}

TEST_F(BankRulesTest, GeneralSectionIsFoundIgnoringCase) {
  writeProfile("[general]\nNoAccessScreen=NOACCESS\nHideSysop=Yes\nHideIntroScreen=on\n"
               "ExternalSupport=C:\\TX\\SUPPORT.TXT\n");
  BankRules rules = load(10);
  EXPECT_STREQ(rules.noAccessScreen.text(), "NOACCESS");
  EXPECT_STREQ(rules.externalSupport.text(), "C:\\TX\\SUPPORT.TXT");
  EXPECT_TRUE(rules.hideSysop);
  EXPECT_TRUE(rules.hideIntroScreen);
  // A General section without MessageBoard reads it as 0: no transfer messages.
  EXPECT_EQ(rules.messageBoard, 0);
  writeProfile("[General]\nMessageBoard=7\n");
  EXPECT_EQ(load(10).messageBoard, 7);
}

} // namespace
