// The external support file, applied at the start of the interactive bank, run in process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BankFixture.h"

namespace {

// Runs the interactive bank against a small set of users and a support file of "name:amount"
// lines, then compares accounts, bankbook, screen output and the file itself. Set-up must write
// the profile and the user files before a run, because the bank reads its loan terms and the user
// index from them. Each test writes its orders first and then starts the menu, which applies them
// before the caller gets to the account screen. A support file that has been worked through is
// gone afterwards, so its existence shows whether the orders were consumed.
class ExternalSupport : public BankFixture {
protected:
  void SetUp() override {
    BankFixture::SetUp();
    support_ = home_ + "/Support.Txt";
    // The users charged into debt below have level 10, so this section sets their terms: 10 %
    // interest and 31 days to repay.
    writeProfile("[General]\nHideIntroScreen=Yes\nExternalSupport=" + support_ +
                 "\n[LEVEL 10]\nTimeIntrest=10\nTimeRedemption=31\n");
    addUser("Anna Berg", callerLevel, [](AccountFields &a) { a.setTimeBalance(50); });
    addUser("Sample User", 10);
    addUser("Carl Dahl", 10, [](AccountFields &a) {
      a.setTimeBalance(10);
      a.setKbyteBalance(70);
    });
    addUser("Dora Ek", 10, [](AccountFields &a) {
      a.setTimeBorrowed(10);
      a.setTimePaybackDate(Date(9, 3, 94));
    });
    writeUserFiles();
  }
  void writeSupport(const std::string &text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // bank starts. Binary mode keeps the line ends exactly as each test gives them.
    std::ofstream(support_, std::ios::binary | std::ios::trunc) << text;
  }
  // Folds type and amount into one number so that a whole bankbook compares in one go: type 1 with
  // 15 minutes gives 1015. This stays unambiguous while amounts are below 1000.
  std::vector<std::pair<std::string, int>> records() {
    std::vector<std::pair<std::string, int>> list;
    for (const BankbookRecord &record : bankbook())
      list.emplace_back(record.userName().text(), record.type() * 1000 + record.amount());
    return list;
  }
  std::string support_;
};

TEST_F(ExternalSupport, DepositUnderTheCapitalisedName) {
  writeSupport("sample user:+15\r\n");
  // Enter answers the pause after the report and Q leaves the menu; a run without a report needs
  // just the Q.
  runMenu("\rQ");
  EXPECT_EQ(user(1).timeBalance(), 15);
  // The literal is split because a hex escape takes in every hex digit after it: "\x06De" would be
  // read as one character code.
  EXPECT_NE(output().find("\x01\xfe \x06"
                          "Deposited \x03"
                          "15 \x06minutes to the account of \x03Sample User\x06!\n"),
            std::string::npos);
  EXPECT_NE(output().find("The TimeBank is reading the External Support File...\n\x07" +
                          std::string(52, '\xc4')),
            std::string::npos);
  std::vector<std::pair<std::string, int>> expected{
      {"Sample User", 0}, {"Sample User", 1015}, {"Anna Berg", 0}};
  EXPECT_EQ(records(), expected);
  EXPECT_FALSE(std::filesystem::exists(support_));
}

TEST_F(ExternalSupport, TheHeadingFollowsTheBannersRuleDirectly) {
  writeSupport("sample user:+15\r\n");
  runMenu("\rQ");
  ScreenGrid screen = screenAtLastPause();
  int heading = 0;
  for (int row = 1; row <= ScreenGrid::rows && heading == 0; ++row)
    if (screen.row(row).find("The TimeBank is reading the External Support File...") == 0)
      heading = row;
  // The next check reads the row above the heading, so a heading on row 1 must stop the test too.
  ASSERT_GT(heading, 1) << "no heading";
  // The banner's rule, then at once the heading; then its own rule and one blank line.
  EXPECT_EQ(screen.row(heading - 1).find(std::string(20, '\xc4')), 0u) << screen.row(heading - 1);
  EXPECT_EQ(screen.row(heading + 1).substr(0, 53), std::string(52, '\xc4') + " ");
  EXPECT_EQ(screen.row(heading + 2), std::string(80, ' '));
  EXPECT_EQ(screen.row(heading + 3).find("\xfe Deposited 15 minutes"), 0u);
}

// Carl has 10 minutes and is charged 30. The missing 20 become a loan of 22 with interest, due 31
// days after 5 March. The bankbook gets the full charge and the loan as separate records, and his
// kbytes stay out of it.
TEST_F(ExternalSupport, ChargeAboveTheBalanceBecomesALoan) {
  writeSupport("carl dahl:-30\r\n");
  runMenu("\rQ");
  EXPECT_EQ(user(2).timeBalance(), 0);
  EXPECT_EQ(user(2).timeBorrowed(), 22); // 20 short, 10 % interest
  EXPECT_TRUE(user(2).timePaybackDate() == Date(5, 4, 94));
  EXPECT_EQ(user(2).kbyteBalance(), 70);
  std::vector<std::pair<std::string, int>> expected{
      {"Carl Dahl", 0}, {"Carl Dahl", 2030}, {"Carl Dahl", 3022}, {"Anna Berg", 0}};
  EXPECT_EQ(records(), expected);
  EXPECT_NE(output().find("Withdrawnn \x03"
                          "30 \x06minutes from the account of \x03"
                          "Carl Dahl\x06!\n"),
            std::string::npos);
  EXPECT_NE(output().find("\x03"
                          "Carl Dahl \x06has to repay \x03"
                          "22\x06 minutes in \x03"
                          "31\x06 days...\n"),
            std::string::npos);
}

TEST_F(ExternalSupport, ChargesWithinTheBalanceAndAnExistingDebt) {
  // Carl's 10 minutes cover the 4, so no loan arises. Dora has no balance, so all 20 are lent at
  // 22, and her earlier payback date stays, 4 days ahead.
  writeSupport("Carl Dahl:-4\nDora Ek:-20\n");
  runMenu("\rQ");
  EXPECT_EQ(user(2).timeBalance(), 6);
  EXPECT_EQ(user(2).timeBorrowed(), 0);
  EXPECT_TRUE(user(2).timePaybackDate() == Date());
  EXPECT_EQ(user(3).timeBorrowed(), 32); // 10 owed before, 22 more
  EXPECT_TRUE(user(3).timePaybackDate() == Date(9, 3, 94));
  EXPECT_NE(output().find("has to repay \x03"
                          "22\x06 minutes in \x03"
                          "4\x06 days"),
            std::string::npos);
}

TEST_F(ExternalSupport, OnlyTheFirstLineOfAUserAndNothingForOthers) {
  // Sample User's second line differs in letter case and is still skipped as a repeat. The blank
  // line, the unknown name, the line without a colon and the one without a name change nothing and
  // don't stop the lines after them.
  writeSupport("\r\nsample user:+15\r\nnobody known:+9\r\nno colon 20\r\n:+7\r\n"
               "SAMPLE USER:+100\r\nanna berg:-20\r\n");
  runMenu("\rQ");
  EXPECT_EQ(user(1).timeBalance(), 15);
  EXPECT_EQ(account().timeBalance(), 30); // the caller's own record, changed at once
  EXPECT_EQ(user(2).timeBalance(), 10);
  // The session starts go in at once; the caller's charge and the deposit are staged and the
  // host writes them with Sample User's record, which it stores together with the caller's.
  std::vector<std::pair<std::string, int>> expected{{"Anna Berg", 0},
                                                    {"Sample User", 0},
                                                    {"Anna Berg", 2020},
                                                    {"Sample User", 1015},
                                                    {"Anna Berg", 0}};
  EXPECT_EQ(records(), expected);
  EXPECT_FALSE(std::filesystem::exists(support_));
  // The account screen shows the charged balance.
  EXPECT_EQ(screenAtWait(-1).text(33, 6, 5), "   30");
}

TEST_F(ExternalSupport, NoFileNoOutput) {
  runMenu("Q");
  EXPECT_EQ(output().find("External Support"), std::string::npos);
  // The one record is the caller's session start.
  EXPECT_EQ(records().size(), 1u);
  writeProfile("[General]\nHideIntroScreen=Yes\n");
  writeSupport("sample user:+15\r\n");
  host_.clearOutput();
  runMenu("Q"); // ExternalSupport empty: the file is not looked at
  EXPECT_EQ(output().find("External Support"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(support_));
}

TEST_F(ExternalSupport, UnreadableUserIndexKeepsTheFile) {
  std::filesystem::remove(home_ + "/UsersIdx.Bbs");
  writeSupport("sample user:+15\r\n");
  runMenu("\rQ");
  EXPECT_EQ(user(1).timeBalance(), 0);
  EXPECT_TRUE(std::filesystem::exists(support_));
  EXPECT_NE(output().find("The user index can't be read: the orders are kept for the next time."),
            std::string::npos);
  ASSERT_EQ(host_.logLines.size(), 1u);
  EXPECT_EQ(host_.logLines[0].first, 0);
  EXPECT_NE(host_.logLines[0].second.find("<PlugLibrary>: Can't open"), std::string::npos);
  // The next start with the index back applies the order.
  writeUserFiles();
  host_.clearOutput();
  runMenu("\rQ");
  EXPECT_EQ(user(1).timeBalance(), 15);
  EXPECT_FALSE(std::filesystem::exists(support_));
}

} // namespace
