/*
 * Checks the arithmetic that decides how much time or how many kbytes an account may deposit,
 * withdraw, buy or borrow, and which refusal goes with a result of zero. The deposit and time
 * withdrawal tests walk a table: each row gets a fresh zeroed account, the counters and rules are
 * set, and the amount is compared first. The refusal is asked for only when that amount is zero,
 * so bankOk in the other rows merely fills the column. The later tests cover 16-bit overflow,
 * loans, payback dates and typed amounts.
 */
#include "bank/BankLimits.h"

#include <gtest/gtest.h>

#include <vector>

#include "bank/BankError.h"

namespace {

// An account in a user record with the given counters.
struct Account {
  // The buffer must stay declared before fields, which takes its address while the members are
  // initialised in order. Its zeros give every account empty counters.
  std::vector<std::uint8_t> record = std::vector<std::uint8_t>(1331, 0);
  AccountFields fields{record.data()};
};

LiveAllowance live(int timeLeft, int maxTimeLeft = 1000, int kbytesLeft = 1000) {
  LiveAllowance allowance;
  allowance.timeLeft = static_cast<std::int16_t>(timeLeft);
  allowance.maxTimeLeft = static_cast<std::int16_t>(maxTimeLeft);
  allowance.kbytesLeft = kbytesLeft;
  return allowance;
}

// The result is the smallest of the time left minus 5, the balance maximum minus the balance, and
// the daily maximum minus today's deposits, and never below 0. With 12 minutes left these are 7,
// 10 and 1440, so 7 is expected; with 95 of 100 deposited today they are 195, 10 and 5.
TEST(BankLimits, TimeDepositKeepsFiveMinutesAndHonoursBothMaxima) {
  struct Case {
    int timeLeft, balance, depositedToday, maxBalance, maxDeposit;
    int expected, refusal;
  } cases[] = {
      {5, 0, 0, 1440, 1440, 0, NotEnoughTime},
      {4, 0, 0, 1440, 1440, 0, NotEnoughTime},
      {-3, 0, 0, 1440, 1440, 0, NotEnoughTime},
      {6, 0, 0, 1440, 1440, 1, bankOk},
      {200, 90, 0, 100, 1440, 10, bankOk},
      {12, 90, 0, 100, 1440, 7, bankOk},  // the time left allows fewer
      {200, 90, 95, 100, 100, 5, bankOk}, // the daily maximum allows fewer
      {200, 100, 0, 100, 1440, 0, AccountFull},
      {200, 120, 0, 100, 1440, 0, AccountFull}, // the sysop lowered the maximum
      {200, 0, 60, 1440, 60, 0, DepositLimitToday},
      {200, 0, 70, 1440, 60, 0, DepositLimitToday},
      {200, 100, 60, 100, 60, 0, AccountFull}, // the balance is checked first
  };
  for (const Case &c : cases) {
    Account account;
    account.fields.setTimeBalance(static_cast<std::uint16_t>(c.balance));
    account.fields.setTimeDepositedToday(static_cast<std::uint16_t>(c.depositedToday));
    BankRules rules;
    rules.maxTimeBalance = static_cast<std::uint16_t>(c.maxBalance);
    rules.maxTimeDeposit = static_cast<std::uint16_t>(c.maxDeposit);
    EXPECT_EQ(timeDepositable(account.fields, rules, live(c.timeLeft)), c.expected)
        << c.timeLeft << " " << c.balance;
    if (c.expected == 0) {
      EXPECT_EQ(timeDepositRefusal(account.fields, rules, live(c.timeLeft)), c.refusal)
          << c.timeLeft << " " << c.balance;
    }
  }
}

// Unlike time, the last kbyte can be deposited: 1 left gives 1. The maxima are those of a default
// BankRules, so a balance of 1000 leaves room for 24 of 1024.
TEST(BankLimits, KbyteDepositHasNoReserve) {
  struct Case {
    int kbytesLeft, balance, depositedToday;
    int expected, refusal;
  } cases[] = {
      {1, 0, 0, 1, bankOk},
      {0, 0, 0, 0, NotEnoughKbytes},
      {-50, 0, 0, 0, NotEnoughKbytes},
      {5000, 1000, 0, 24, bankOk},
      {5000, 1024, 0, 0, AccountFull},
      {5000, 0, 1024, 0, DepositLimitToday},
      {100000, 0, 0, 1024, bankOk},
  };
  for (const Case &c : cases) {
    Account account;
    account.fields.setKbyteBalance(static_cast<std::uint16_t>(c.balance));
    account.fields.setKbytesDepositedToday(static_cast<std::uint16_t>(c.depositedToday));
    BankRules rules;
    EXPECT_EQ(kbytesDepositable(account.fields, rules, live(100, 100, c.kbytesLeft)), c.expected)
        << c.kbytesLeft;
    if (c.expected == 0) {
      EXPECT_EQ(kbyteDepositRefusal(account.fields, rules, live(100, 100, c.kbytesLeft)), c.refusal)
          << c.kbytesLeft;
    }
  }
}

// The time left may grow only to five minutes below maxTimeLeft: 60 - 5 - 50 = 5 minutes can be
// taken, and at 55 or 58 none. The balance and the rest of the daily maximum limit it too.
TEST(BankLimits, TimeWithdrawalStaysBelowTheCeilingOfTheTimeLeft) {
  struct Case {
    int timeLeft, maxTimeLeft, balance, withdrawnToday, maxWithdraw;
    int expected, refusal;
  } cases[] = {
      {50, 60, 1000, 0, 1440, 5, bankOk},
      {55, 60, 1000, 0, 1440, 0, UpcomingEvent},
      {58, 60, 1000, 0, 1440, 0, UpcomingEvent},
      {10, 1000, 30, 0, 1440, 30, bankOk},
      {10, 1000, 0, 0, 1440, 0, AccountEmpty},
      {10, 1000, 300, 50, 60, 10, bankOk},
      {10, 1000, 300, 60, 60, 0, WithdrawLimitToday},
      {10, 1000, 300, 90, 60, 0, WithdrawLimitToday}, // maximum lowered below today's use
  };
  for (const Case &c : cases) {
    Account account;
    account.fields.setTimeBalance(static_cast<std::uint16_t>(c.balance));
    account.fields.setTimeWithdrawnToday(static_cast<std::uint16_t>(c.withdrawnToday));
    BankRules rules;
    rules.maxTimeWithdraw = static_cast<std::uint16_t>(c.maxWithdraw);
    EXPECT_EQ(timeWithdrawable(account.fields, rules, live(c.timeLeft, c.maxTimeLeft)), c.expected)
        << c.timeLeft << " " << c.balance;
    if (c.expected == 0) {
      // The refusal gets no live allowance. An empty balance or a used-up daily maximum shows in
      // the stored counters, and UpcomingEvent is what remains.
      EXPECT_EQ(timeWithdrawRefusal(account.fields, rules), c.refusal) << c.timeLeft;
    }
  }
}

// The call takes no live allowance, so only the balance and the daily maximum of 1024 count. With
// 1000 withdrawn today, 24 of the 5000 can still be taken.
TEST(BankLimits, KbyteWithdrawalHasNoCeiling) {
  Account account;
  BankRules rules;
  EXPECT_EQ(kbytesWithdrawable(account.fields, rules), 0);
  EXPECT_EQ(kbyteWithdrawRefusal(account.fields), AccountEmpty);
  account.fields.setKbyteBalance(5000);
  EXPECT_EQ(kbytesWithdrawable(account.fields, rules), 1024);
  account.fields.setKbytesWithdrawnToday(1000);
  EXPECT_EQ(kbytesWithdrawable(account.fields, rules), 24);
  account.fields.setKbytesWithdrawnToday(1024);
  EXPECT_EQ(kbytesWithdrawable(account.fields, rules), 0);
  EXPECT_EQ(kbyteWithdrawRefusal(account.fields), WithdrawLimitToday);
}

// Only whole units are sold: 99 / 20 gives 4 and leaves 19. A price of zero has to be handled
// apart from the division, and purchaseRefusal sees nothing but the price.
TEST(BankLimits, PurchaseRoundsDownAndAPriceOfZeroSellsNothing) {
  EXPECT_EQ(purchasable(99, 20), 4);
  EXPECT_EQ(static_cast<std::uint16_t>(99 - 4 * 20), 19);
  EXPECT_EQ(purchasable(19, 20), 0);
  EXPECT_EQ(purchaseRefusal(20), AccountEmpty);
  EXPECT_EQ(purchasable(65535, 1), 65535);
  EXPECT_EQ(purchasable(500, 0), 0);
  EXPECT_EQ(purchaseRefusal(0), NoPrice);
}

// roomFor gives the part of the amount that the 16-bit counter can still take, such as 65535 -
// 1000 = 64535 of 70000. Amounts are 32 bits wide so that a sum can be judged before it is stored.
TEST(BankLimits, CountersTakeAdditionsOnlyUpTo65535) {
  struct Row {
    std::uint16_t counter;
    std::uint32_t amount;
    bool fits;
    std::uint16_t room;
  } rows[] = {
      {65530, 5, true, 5},     {65530, 6, false, 5},        {65530, 30, false, 5},
      {0, 65535, true, 65535}, {0, 65536, false, 65535},    {65535, 0, true, 0},
      {65535, 1, false, 0},    {1000, 70000, false, 64535},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.counter) + " + " + std::to_string(row.amount));
    EXPECT_EQ(fitsInCounter(row.counter, row.amount), row.fits);
    EXPECT_EQ(roomFor(row.counter, row.amount), row.room);
  }
  // The debt in full, before it is kept to 16 bits.
  EXPECT_EQ(fullLoanDebt(1000, 65535), 1000u + 655350u);
  EXPECT_EQ(fullLoanDebt(100, 10), 110u);
  EXPECT_FALSE(fitsInCounter(0, fullLoanDebt(6000, 6000)));
}

// The debt is the loan plus its percentage with fractions dropped: 15 at 10 percent is 15 + 1 =
// 16. loanDebt keeps the low 16 bits, so 1000 + 655350 comes out as 990.
TEST(BankLimits, LoansAddTheirInterestAtOnce) {
  EXPECT_EQ(loanDebt(100, 10), 110);
  EXPECT_EQ(loanDebt(15, 10), 16);
  EXPECT_EQ(loanDebt(9999, 100), 19998);
  EXPECT_EQ(loanDebt(1000, 65535), static_cast<std::uint16_t>(1000 + 655350)); // 16-bit sum
  EXPECT_EQ(loanDebt(0, 10), 0);
  // One loan at a time, and the offer must exceed the interest.
  EXPECT_EQ(loanOffer(0, 1440), 1440);
  EXPECT_FALSE(loanRefused(loanOffer(0, 1440), 10));
  EXPECT_EQ(loanOffer(1, 1440), 0);
  EXPECT_TRUE(loanRefused(loanOffer(1, 1440), 10));
  // An offer equal to the interest figure is still refused; 11 against 10 passes.
  EXPECT_TRUE(loanRefused(loanOffer(0, 10), 10));
  EXPECT_FALSE(loanRefused(loanOffer(0, 11), 10));
}

// Dividing by 3 before doubling drops the remainder, so a live allowance of 2 gives 0. The balance
// pays what it can of the remaining debt, and the first row ends with 100 - 20 - 50 = 30 unpaid.
TEST(BankLimits, ForcedRepaymentTakesTwoThirdsOfTheLiveAllowanceThenTheBalance) {
  struct Case {
    int borrowed;
    std::int32_t live;
    int balance;
    int fromLive, fromBalance, rest;
  } cases[] = {
      {100, 30, 50, 20, 50, 30},
      {100, 2, 0, 0, 0, 100},
      {100, 31, 0, 20, 0, 80}, // 31 / 3 = 10, times 2
      {10, 300, 50, 10, 0, 0}, // at most the debt
      {100, 0, 500, 0, 100, 0},
      {100, -40, 30, 0, 30, 70}, // an allowance already overdrawn gives nothing
  };
  for (const Case &c : cases) {
    ForcedRepayment taken = forcedRepayment(static_cast<std::uint16_t>(c.borrowed), c.live,
                                            static_cast<std::uint16_t>(c.balance));
    EXPECT_EQ(taken.fromLive, c.fromLive) << c.live;
    EXPECT_EQ(taken.fromBalance, c.fromBalance) << c.live;
    EXPECT_EQ(taken.rest, c.rest) << c.live;
  }
}

// Dates are given as day, month and years since 1900. Without a debt the result is 0 whatever the
// date; otherwise it is the difference in days, negative once the payback date has passed.
TEST(BankLimits, DaysUntilPayback) {
  Date today(5, 3, 94);
  EXPECT_EQ(daysUntilPayback(0, Date(1, 1, 94), today), 0);
  EXPECT_EQ(daysUntilPayback(10, Date(5, 3, 94), today), 0);
  EXPECT_EQ(daysUntilPayback(10, Date(8, 3, 94), today), 3);
  EXPECT_EQ(daysUntilPayback(10, Date(4, 3, 94), today), -1);
  EXPECT_TRUE(daysAhead(today, 31) == Date(5, 4, 94));
  EXPECT_TRUE(daysAhead(Date(31, 12, 155), 1) == Date(1, 1, 156)); // past 2027
  // The last years a date holds: a payback date never wraps round to 1900.
  EXPECT_TRUE(daysAhead(Date(1, 12, 255), 30) == Date(31, 12, 255));
  EXPECT_TRUE(daysAhead(Date(1, 12, 255), 365) == Date(31, 12, 255));
  EXPECT_TRUE(daysAhead(Date(2, 1, 0), -5) == Date(1, 1, 0));
}

// Leading blanks and a sign are accepted, and reading stops at the first character that is no
// digit. Larger values wrap: 40000 - 65536 = -25536 and 70000 - 65536 = 4464.
TEST(BankLimits, AmountsAreSigned16BitDecimals) {
  struct Case {
    const char *answer;
    int expected;
  } cases[] = {
      {"", 0},   {"0", 0},       {"30", 30}, {"9999", 9999},    {"-5", -5},
      {"+7", 7}, {"  12x4", 12}, {"abc", 0}, {"40000", -25536}, {"70000", 4464},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parseAmount(c.answer), c.expected) << c.answer;
}

// A code without a message gives a null pointer, not an empty string, so a caller has to check
// before printing.
TEST(BankError, MessagesOfTheTable) {
  EXPECT_STREQ(bankErrorMessage(AccountFull), "You can't deposit because your account is full!");
  EXPECT_STREQ(bankErrorMessage(-9), "You can't repay what you haven't lended...");
  EXPECT_STREQ(bankErrorMessage(NoTransfer),
               "You're not allowed to transfer time and/or kbytes to another user!");
  EXPECT_EQ(bankErrorMessage(0), nullptr);
  EXPECT_EQ(bankErrorMessage(-7), nullptr);
  EXPECT_EQ(bankErrorMessage(-17), nullptr);
}

} // namespace
