// Borrowing, repaying, the reminders and the forced repayment of CHECK mode, run in process.
#include <gtest/gtest.h>

#include "BankFixture.h"

namespace {

using Loans = BankFixture;

// The interest goes on the debt and not on the balance: 100 minutes are paid out and 110 are owed.
// The bankbook keeps the amount paid out.
TEST_F(Loans, LoanAddsTheInterestToTheDebtAndSetsThePaybackDate) {
  runMenu("OT100\rQ");
  EXPECT_EQ(account().timeBalance(), 100);
  EXPECT_EQ(account().timeBorrowed(), 110);
  EXPECT_TRUE(account().timePaybackDate() == Date(5, 4, 94)); // 31 days ahead
  std::vector<BankbookRecord> records = bankbook();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].type(), bankbookLendTime);
  EXPECT_EQ(records[1].amount(), 100); // without the interest
  EXPECT_NE(output().find("\x1b[22;5H\x06You have to pay \x03"
                          "10% \x06intrest for your loan. "
                          "You can lend \x03"
                          "1440 \x06minutes.\n\x1b[23;5H\x07"
                          "Enter #time to lend (between 10 and 1440)? "),
            std::string::npos);
  // The last wait is the main menu after the loan, so this is the account screen drawn with the
  // new debt. Row 10 holds the debt and row 11 the days left; column 37 is the last digit of the
  // five-wide field.
  ScreenGrid grid = screenAtWait(-1);
  EXPECT_EQ(grid.text(33, 10, 5), "  110");
  EXPECT_EQ(grid.text(33, 11, 5), "   31");
  EXPECT_EQ(grid.colourAt(37, 11), 3);
}

// 10 % of 15 is 1.5, of which 1 is charged, so 16 kbytes are owed.
TEST_F(Loans, SmallLoanRoundsTheInterestDown) {
  runMenu("OK15\rQ");
  EXPECT_EQ(account().kbyteBalance(), 15);
  EXPECT_EQ(account().kbytesBorrowed(), 16);
  EXPECT_TRUE(account().kbytePaybackDate() == Date(5, 4, 94));
  EXPECT_EQ(bankbook().back().type(), bankbookLendKbytes);
  EXPECT_EQ(bankbook().back().amount(), 15);
}

// A debt of 5 minutes blocks another time loan even though its payback date is still ahead. Kbytes
// are judged on their own: 20 are lent and 22 owed.
TEST_F(Loans, OneLoanAtATimeOfEachKind) {
  account().setTimeBorrowed(5);
  account().setTimePaybackDate(Date(1, 4, 94));
  runMenu("OT\rOK20\rQ");
  EXPECT_NE(output().find("Loan refused! You've borrowed the maximum, or have to repay a loan!"),
            std::string::npos);
  EXPECT_EQ(account().timeBorrowed(), 5);
  EXPECT_EQ(account().kbytesBorrowed(), 22);
}

TEST_F(Loans, LoansBelowTheInterestOrAboveTheMaximumAreIllegal) {
  writeProfile("[General]\nHideIntroScreen=Yes\n[OTHERS]\nMaxTimeLoan=10\nTimeIntrest=10\n"
               "MaxKbyteLoan=100\nKbyteIntrest=10\n");
  // The time loan is refused before an amount is asked, as its maximum is no higher than the
  // interest figure, so OT needs just the Enter for the pause. Of the kbyte amounts, 9 and 101
  // fall outside 10 to 100 and take a second Enter to leave the error; 0 ends the question without
  // one.
  runMenu("OT\rOK9\r\rOK101\r\rOK0\rQ");
  std::string text = output();
  EXPECT_NE(text.find("Loan refused!"), std::string::npos);
  std::size_t illegal = 0;
  // Searching again from one past each hit counts every occurrence, so an error shown for the 0
  // would make the count 3.
  for (std::size_t at = text.find("illegal value"); at != std::string::npos;
       at = text.find("illegal value", at + 1))
    ++illegal;
  EXPECT_EQ(illegal, 2u); // 9 and 101; 0 is silent
  EXPECT_EQ(account().kbytesBorrowed(), 0);
  EXPECT_EQ(bankbook().size(), 1u);
}

TEST_F(Loans, RepayingTheWholeDebtClearsThePaybackDate) {
  account().setTimeBalance(200);
  account().setTimeBorrowed(110);
  account().setTimePaybackDate(Date(20, 3, 94));
  // 111 is more than the debt and is refused, hence the extra Enter. Then 60 and 50 bring the debt
  // from 110 to 0 and the balance from 200 to 90. The prompt's upper limit is the debt here, since
  // the balance is larger.
  runMenu("PT111\r\rPT60\rPT50\rQ");
  EXPECT_NE(output().find("repay to the bank (between 0 and 110)? "), std::string::npos);
  EXPECT_EQ(account().timeBalance(), 90);
  EXPECT_EQ(account().timeBorrowed(), 0);
  EXPECT_TRUE(account().timePaybackDate() == Date());
  std::vector<BankbookRecord> records = bankbook();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].type(), bankbookRepayTime);
  EXPECT_EQ(records[1].amount(), 60);
  EXPECT_EQ(records[2].amount(), 50);
  EXPECT_EQ(screenAtWait(-1).text(33, 11, 5), "    0");
}

// The debt exists, but the kbyte balance is 0 and repayments come out of the balance. The bank
// answers with the same text as for a caller without a debt.
TEST_F(Loans, NothingToRepayWithAnEmptyBalance) {
  account().setKbytesBorrowed(40);
  account().setKbytePaybackDate(Date(20, 3, 94));
  runMenu("PK\rQ");
  EXPECT_EQ(screenAtLastPause().row(23), errorLine("You can't repay what you haven't lended..."));
  EXPECT_EQ(account().kbytesBorrowed(), 40);
}

// Today is 5 March in these tests. 8 March is 3 days away and gets the marked colour 0x13; 9 March
// is 4 days away and keeps the normal colour 3, which pins the limit from both sides.
TEST_F(Loans, AccountScreenMarksADebtDueWithinThreeDays) {
  account().setTimeBorrowed(50);
  account().setTimePaybackDate(Date(8, 3, 94));
  account().setKbytesBorrowed(50);
  account().setKbytePaybackDate(Date(9, 3, 94));
  runMenu("Q");
  ScreenGrid grid = screenAtWait(-1);
  EXPECT_EQ(grid.text(33, 11, 5), "    3");
  EXPECT_EQ(grid.colourAt(37, 11), 0x13);
  EXPECT_EQ(grid.text(74, 11, 5), "    4");
  EXPECT_EQ(grid.colourAt(78, 11), 3);
}

// On the payback day itself CHECK just warns: debt and time left stay as they were, and the
// bankbook doesn't even get a session start. Taking begins the day after.
TEST_F(Loans, CheckWarnsOnThePaybackDay) {
  account().setTimeBorrowed(110);
  account().setTimePaybackDate(Date(5, 3, 94));
  run({"CHECK"}, "\r");
  EXPECT_NE(output().find("\n\x06\xfe \x07You have borrowed \x03"
                          "110 \x07minutes and should "
                          "repay them \x12TODAY\x07!\n"),
            std::string::npos);
  EXPECT_EQ(account().timeBorrowed(), 110);
  EXPECT_EQ(host_.timeLeft(), 60);
  EXPECT_TRUE(bankbook().empty());
}

TEST_F(Loans, CheckTakesAnOverdueDebtFromTheTimeLeftThenTheBalance) {
  account().setTimeBorrowed(100);
  account().setTimePaybackDate(Date(4, 3, 94));
  account().setTimeBalance(50);
  // An older date is set so that the update to today, made when the bank takes something, can be
  // seen.
  AccountFields(host_.userRecord.data()).setLastUsedDate(Date(1, 3, 94));
  host_.setTimeLeft(30);
  run({"check"}, "\r");
  // Of the 30 minutes left 20 are taken, the same two thirds as the 60 of 90 in the kbyte test
  // below. The balance then gives its 50, which leaves 100 - 20 - 50 = 30 owed.
  EXPECT_EQ(host_.timeLeft(), 10);
  EXPECT_EQ(account().timeBalance(), 0);
  EXPECT_EQ(account().timeBorrowed(), 30);
  // The date must survive a partial repayment, so that the remaining 30 minutes still count as
  // overdue.
  EXPECT_TRUE(account().timePaybackDate() == Date(4, 3, 94)); // still overdue
  EXPECT_TRUE(account().lastUsedDate() == Date(5, 3, 94));
  EXPECT_EQ(host_.userChangedCount(), 1);
  std::string text = output();
  for (const char *line : {"\x06\xfe \x07You have to repay the \x03"
                           "100 \x07minutes you've borrowed from the "
                           "bank.\n",
                           "\x06\xfe    \x07The bank is taking \x03"
                           "20 \x07minutes from your available time!\n",
                           "\x06\xfe    \x07The bank is taking \x03"
                           "50 \x07minutes from your time balance!\n",
                           "\x06\xfe    \x07You still have to pay \x03"
                           "30 \x07minutes to the bank!\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  std::vector<BankbookRecord> records = bankbook();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type(), bankbookSessionStart);
  EXPECT_EQ(records[1].type(), bankbookForcedRepayTime);
  // One record covers both sources: 20 from the time left and 50 from the balance.
  EXPECT_EQ(records[1].amount(), 70);
}

// With 2 minutes left and an empty balance there is nothing to collect. The debt stays whole and
// the bankbook stays empty, without a session start.
TEST_F(Loans, CheckWithNothingToTakeOnlyReports) {
  account().setTimeBorrowed(100);
  account().setTimePaybackDate(Date(4, 3, 94));
  host_.setTimeLeft(2);
  run({"CHECK"}, "\r");
  EXPECT_NE(output().find("\x06\xfe \x07You have to repay the \x03"
                          "100 \x07minutes you've "
                          "lended, but all your time for\n  today is already taken by the bank.\n"),
            std::string::npos);
  EXPECT_EQ(account().timeBorrowed(), 100);
  EXPECT_EQ(host_.timeLeft(), 2);
  EXPECT_TRUE(bankbook().empty());
}

TEST_F(Loans, CheckTakesTheWholeKbyteDebtAndClearsItsDate) {
  account().setKbytesBorrowed(60);
  account().setKbytePaybackDate(Date(1, 3, 94));
  account().setKbyteBalance(100);
  // The counter holds kbytes used today, so taking 60 raises it from 410 to 470. That covers the
  // whole debt, and the balance of 100 isn't touched because the available kbytes go first.
  setKbytesToday(410); // 90 of 500 left: 60 may be taken, that is all of it
  run({"CHECK"}, "\r");
  EXPECT_EQ(kbytesToday(), 470);
  EXPECT_EQ(account().kbyteBalance(), 100);
  EXPECT_EQ(account().kbytesBorrowed(), 0);
  EXPECT_TRUE(account().kbytePaybackDate() == Date());
  EXPECT_NE(output().find("\x06\xfe    \x07The bank is taking \x03"
                          "60 \x07kbytes from your "
                          "available kbytes!\n"),
            std::string::npos);
  EXPECT_EQ(output().find("still have to pay"), std::string::npos);
  ASSERT_EQ(bankbook().size(), 2u);
  EXPECT_EQ(bankbook()[1].type(), bankbookForcedRepayKbytes);
  EXPECT_EQ(bankbook()[1].amount(), 60);
}

// The two debts are due in 3 days and in 1 day, and each gets its own reminder. A reminder also
// suppresses the closing line that the account is OK.
TEST_F(Loans, CheckRemindsOfDebtsDueWithinThreeDays) {
  account().setTimeBorrowed(20);
  account().setTimePaybackDate(Date(8, 3, 94));
  account().setKbytesBorrowed(30);
  account().setKbytePaybackDate(Date(6, 3, 94));
  run({"CHECK"}, "\r");
  EXPECT_NE(output().find("\x06\xfe \x07"
                          "Don't forget to repay the \x03"
                          "20 \x07minutes you've "
                          "borrowed from the bank!\n "),
            std::string::npos);
  EXPECT_NE(output().find("\x06\xfe \x07"
                          "Don't forget to repay the \x03"
                          "30 \x07kbytes you've "
                          "borrowed from the bank!\n "),
            std::string::npos);
  EXPECT_EQ(output().find("seems to be OK"), std::string::npos);
}

TEST_F(Loans, CheckWithoutNoticesLeavesTheLastUseAlone) {
  AccountFields(host_.userRecord.data()).setLastUsedDate(Date(1, 3, 94));
  account().setTimeBorrowed(20);
  // 15 days ahead is outside the three-day limit, so the debt alone causes no notice and the old
  // date of last use remains.
  account().setTimePaybackDate(Date(20, 3, 94)); // far ahead: no notice
  run({"CHECK"}, "\r");
  EXPECT_NE(output().find("\x06\xfe \x07Your account seems to be OK...\n"), std::string::npos);
  EXPECT_TRUE(account().lastUsedDate() == Date(1, 3, 94));
  // The rule is 40 characters long, the length of the heading above it.
  std::string expectedStart =
      "\n\x03The TimeBank is checking your account...\n\x07" + std::string(40, '\xc4') + "\n\n";
  EXPECT_NE(output().find(expectedStart), std::string::npos);
  EXPECT_NE(output().find("Horavex version 2.00"), std::string::npos);
}

} // namespace
