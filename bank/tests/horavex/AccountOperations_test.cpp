// The deposit, withdraw and buy operations of the interactive bank, run in process.
#include <gtest/gtest.h>

#include <cstring>

#include "BankFixture.h"
#include "bank/BankError.h"
#include "contract/HostCallTable.h"
#include "contract/PluginHeader.h"

namespace {

using AccountOperations = BankFixture;

// The keys choose deposit and time, enter 30 and leave with Q. The session starts with 60 minutes,
// so 30 remain and 30 - 5 = 25 can still be deposited.
TEST_F(AccountOperations, DepositOfTimeMovesMinutesIntoTheAccount) {
  runMenu("DT30\rQ");
  EXPECT_EQ(account().timeBalance(), 30);
  EXPECT_EQ(account().timeDepositedToday(), 30);
  EXPECT_EQ(host_.timeLeft(), 30);
  std::vector<BankbookRecord> records = bankbook();
  // The session start is written first, so the operation's own record is at index 1.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type(), bankbookSessionStart);
  EXPECT_EQ(records[1].type(), bankbookDepositTime);
  EXPECT_EQ(records[1].amount(), 30);
  EXPECT_STREQ(records[1].userName().text(), "Anna Berg");
  ScreenGrid grid = screenAtWait(-1); // waiting for the menu key Q after the deposit
  EXPECT_EQ(grid.text(33, 6, 5), "   30");
  EXPECT_EQ(grid.text(33, 7, 5), "   30");
  EXPECT_EQ(grid.text(33, 15, 5), "   30");      // time left
  EXPECT_EQ(grid.text(33, 14, 5), "   25");      // depositable keeps the reserve
  EXPECT_EQ(grid.row(22), std::string(80, ' ')); // the prompt rows are cleared again
  // The literal is split because the E of Enter is a hex digit and would become part of the escape
  // \x07.
  EXPECT_NE(output().find("\x1b[22;5H\x07"
                          "Enter amount of time to deposit (between 0 and 55)? "),
            std::string::npos);
}

TEST_F(AccountOperations, FiveMinutesAreAlwaysKept) {
  host_.setTimeLeft(5);
  // No amount is asked for when nothing can be deposited, so the Enter only answers the pause
  // after the error.
  runMenu("DT\rQ");
  EXPECT_EQ(screenAtLastPause().row(23), errorLine("You haven't enough time left!"));
  EXPECT_EQ(account().timeBalance(), 0);
  EXPECT_EQ(bankbook().size(), 1u); // the session start only

  host_.clearOutput();
  host_.setTimeLeft(6);
  runMenu("DT1\rQ");
  EXPECT_EQ(account().timeBalance(), 1);
  EXPECT_EQ(host_.timeLeft(), 5);
}

TEST_F(AccountOperations, BalanceMaximumLimitsTheDeposit) {
  // Once OTHERS applies, a number missing from it is 0, so the daily maxima have to be written
  // along with the balance maximum.
  writeProfile("[General]\nHideIntroScreen=Yes\n[OTHERS]\nMaxTimeBalance=100\nMaxTimeDeposit=500\n"
               "MaxTimeWithdraw=500\n");
  host_.setTimeLeft(200);
  host_.setMaxTimeLeft(300);
  account().setTimeBalance(90);
  // 100 - 90 leaves room for 10. After the illegal 11, the first Enter ends the input and the
  // second leaves the error message.
  runMenu("DT11\r\rDT10\rQ");
  EXPECT_NE(output().find("between 0 and 10)? "), std::string::npos);
  EXPECT_EQ(account().timeBalance(), 100);
  EXPECT_EQ(host_.timeLeft(), 190);

  host_.clearOutput();
  runMenu("DT\rQ");
  EXPECT_EQ(screenAtLastPause().row(23),
            errorLine("You can't deposit because your account is full!"));
}

TEST_F(AccountOperations, IllegalAmountShowsTheErrorAndChangesNothing) {
  // 56 is one more than the 60 - 5 = 55 that can be deposited.
  runMenu("DT56\r\rQ");
  EXPECT_EQ(screenAtLastPause().row(23), errorLine("You've specified an illegal value!"));
  EXPECT_EQ(screenAtLastPause().row(24),
            std::string(26, ' ') + "Press [ENTER]  to continue." + std::string(27, ' '));
  EXPECT_EQ(account().timeBalance(), 0);
  EXPECT_EQ(host_.timeLeft(), 60);
  EXPECT_EQ(bankbook().size(), 1u);
}

TEST_F(AccountOperations, ZeroDepositWritesARecordButZeroWithdrawalDoesNot) {
  account().setTimeBalance(50);
  // An empty answer counts as 0, like a typed 0. Both deposits are recorded, while WT0 and BT0 add
  // nothing.
  runMenu("DT\rDT0\rWT0\rBT0\rQ");
  std::vector<BankbookRecord> records = bankbook();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].type(), bankbookDepositTime);
  EXPECT_EQ(records[1].amount(), 0);
  EXPECT_EQ(records[2].type(), bankbookDepositTime);
  EXPECT_EQ(records[2].amount(), 0);
  EXPECT_EQ(account().timeBalance(), 50);
  EXPECT_EQ(host_.timeLeft(), 60);
}

// A host whose digit input lets a minus sign through: the bank must refuse negative amounts.
int16_t negativeInput(char *buffer, int16_t, int16_t) {
  std::strcpy(buffer, "-5");
  return 2;
}

TEST_F(AccountOperations, NegativeAmountsAreIllegal) {
  tvxHostCallTable[HostCall::Input] = reinterpret_cast<uintptr_t>(&negativeInput);
  // The balances must be above zero, or the withdrawals would be refused as an empty account
  // before any amount is read.
  account().setTimeBalance(50);
  account().setKbyteBalance(50);
  // The amounts do not come from these keys; each Enter only leaves an error message.
  runMenu("DT\rWT\rDK\rWK\rQ");
  std::string text = output();
  std::size_t count = 0;
  // Counts the messages, since all four operations must refuse and the last screen would show only
  // one of them.
  for (std::size_t at = text.find("illegal value"); at != std::string::npos;
       at = text.find("illegal value", at + 1))
    ++count;
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(account().timeBalance(), 50);
  EXPECT_EQ(account().kbyteBalance(), 50);
  EXPECT_EQ(host_.timeLeft(), 60);
  EXPECT_EQ(bankbook().size(), 1u);
}

// At 55 of 60 minutes nothing can be withdrawn, because 60 - 5 - 55 = 0. At 50 there is room for
// 5, which brings the time left to 55.
TEST_F(AccountOperations, WithdrawalStaysFiveMinutesBelowTheCeiling) {
  account().setTimeBalance(1000);
  host_.setMaxTimeLeft(60);
  host_.setTimeLeft(55);
  runMenu("WT\rQ");
  EXPECT_EQ(screenAtLastPause().row(23),
            errorLine("Due to an upcoming event, you can't withdraw more time!"));
  host_.clearOutput();
  host_.setTimeLeft(50);
  runMenu("WT5\rQ");
  EXPECT_NE(output().find("withdraw (between 0 and 5)? "), std::string::npos);
  EXPECT_EQ(account().timeBalance(), 995);
  EXPECT_EQ(account().timeWithdrawnToday(), 5);
  EXPECT_EQ(host_.timeLeft(), 55);
  std::vector<BankbookRecord> records = bankbook();
  // Each of the two runs wrote a session start, so the withdrawal is at index 2.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].type(), bankbookWithdrawTime);
  EXPECT_EQ(records[2].amount(), 5);
}

TEST_F(AccountOperations, LoweredDailyWithdrawalMaximumStopsFurtherWithdrawals) {
  writeProfile("[General]\nHideIntroScreen=Yes\n[LEVEL 20]\nMaxTimeWithdraw=30\n");
  account().setTimeBalance(100);
  // 45 is already above the maximum of 30. The difference must count as nothing left and not wrap
  // to a large unsigned number.
  account().setTimeWithdrawnToday(45);
  runMenu("WT\rQ");
  EXPECT_EQ(screenAtLastPause().row(23),
            errorLine("You can't withdraw because you reached the maximum for today!"));
  EXPECT_EQ(account().timeBalance(), 100);
}

// A deposit raises the kbytes used today and a withdrawal lowers them: 100 + 150 - 50 = 200, which
// leaves 300 of 500 on the screen.
TEST_F(AccountOperations, KbyteDepositAndWithdrawalMoveTheDownloadAllowance) {
  setKbytesToday(100); // 400 of 500 left
  runMenu("DK150\rWK50\rQ");
  EXPECT_EQ(account().kbyteBalance(), 100);
  EXPECT_EQ(account().kbytesDepositedToday(), 150);
  EXPECT_EQ(account().kbytesWithdrawnToday(), 50);
  EXPECT_EQ(kbytesToday(), 200);
  std::vector<BankbookRecord> records = bankbook();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].type(), bankbookDepositKbytes);
  EXPECT_EQ(records[1].amount(), 150);
  EXPECT_EQ(records[2].type(), bankbookWithdrawKbytes);
  EXPECT_EQ(records[2].amount(), 50);
  EXPECT_EQ(screen().text(74, 15, 5), "  300");
}

// 99 / 20 allows 4 minutes. They cost 80 kbytes and leave 19.
TEST_F(AccountOperations, BuyingTimeWithKbytesRoundsDown) {
  account().setKbyteBalance(99);
  runMenu("BT4\rQ");
  EXPECT_NE(output().find("\x06You have to pay \x03"
                          "20 \x06kbytes to buy\x03 1 \x06minute. You can "
                          "buy \x03"
                          "4 \x06minutes.\n"),
            std::string::npos);
  EXPECT_EQ(account().timeBalance(), 4);
  EXPECT_EQ(account().kbyteBalance(), 19);
  EXPECT_EQ(host_.timeLeft(), 60); // purchases never touch the live time
  std::vector<BankbookRecord> records = bankbook();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].type(), bankbookBuyTime);
  EXPECT_EQ(records[1].amount(), 4);
}

TEST_F(AccountOperations, BuyingKbytesWithMinutes) {
  // The maxima missing from this section read as 0, yet the purchase goes through: buying is not
  // bound by the balance or deposit maxima.
  writeProfile("[General]\nHideIntroScreen=Yes\n[OTHERS]\nCostPerKByte=3\n");
  account().setTimeBalance(10);
  // 10 / 3 allows 3 kbytes, so 4 is illegal. Buying 3 costs 9 minutes and leaves 1.
  runMenu("BK4\r\rBK3\rQ");
  EXPECT_EQ(screenAtLastPause().row(23), errorLine("You've specified an illegal value!"));
  EXPECT_EQ(account().kbyteBalance(), 3);
  EXPECT_EQ(account().timeBalance(), 1);
}

TEST_F(AccountOperations, APriceOfZeroRefusesThePurchase) {
  writeProfile("[General]\nHideIntroScreen=Yes\n[OTHERS]\nCostPerMinute=0\nCostPerKByte=0\n");
  // With both balances well above zero, the missing price is the only reason left for a refusal.
  account().setTimeBalance(500);
  account().setKbyteBalance(500);
  runMenu("BT\rBK\rQ");
  EXPECT_EQ(screenAtLastPause().row(23),
            errorLine("You can't buy because the sysop has set no price for your level!"));
  EXPECT_EQ(account().timeBalance(), 500);
  EXPECT_EQ(account().kbyteBalance(), 500);
  EXPECT_EQ(bankbook().size(), 1u);
}

TEST_F(AccountOperations, ALevelBelowEveryRowHasNoKbytesToDeposit) {
  // The level is stored in two bytes, low byte first, so both are set to make it exactly 5.
  std::uint8_t *level = host_.userRecord.data() + 0x60;
  level[0] = 5; // the table starts at level 10
  level[1] = 0;
  // Without a matching row the allowance is 0, and 30 kbytes used today make it -30. The deposit
  // must treat that as nothing left, although the screen shows it unsigned as 65536 - 30 = 65506.
  setKbytesToday(30);
  runMenu("DK\rQ");
  EXPECT_EQ(screenAtLastPause().row(23), errorLine("You haven't enough kbytes left!"));
  EXPECT_EQ(screen().text(74, 15, 5), "65506"); // -30 in 16 bits
  EXPECT_EQ(account().kbyteBalance(), 0);
}

} // namespace
