/*
 * Turns an account, the level's rules and the live session into amounts and refusal codes,
 * changing none of them. Callers ask for the possible amount first and use the matching refusal
 * function when it is 0, because some refusals find their cause by elimination. Deposit room is
 * worked out in signed 32 bits, so a balance already above its maximum gives a negative room that
 * becomes 0, not a huge unsigned number.
 */
#include "bank/BankLimits.h"

#include <algorithm>

#include "bank/BankError.h"
#include "common/TextHelpers.h"

namespace {

// Clips to the counter range before narrowing: -3 gives 0 and 70000 gives 65535, where a bare cast
// would give 4464.
std::uint16_t positiveOrZero(std::int32_t value) {
  return value <= 0 ? 0 : static_cast<std::uint16_t>(std::min<std::int32_t>(value, 65535));
}

// The balance, at most the room left below the daily maximum.
std::uint16_t withinDaily(std::uint16_t balance, std::uint16_t dailyMaximum,
                          std::uint16_t usedToday) {
  // Must come before the subtraction: with a maximum of 100 and 130 used, the difference of -30
  // would turn into 65506 in 16 bits.
  if (usedToday >= dailyMaximum)
    return 0;
  // With a balance of 90, a maximum of 100 and 30 used today, the room is 70 and so is the result.
  return std::min<std::uint16_t>(balance, static_cast<std::uint16_t>(dailyMaximum - usedToday));
}

std::uint16_t smallestOfThree(std::int32_t a, std::int32_t b, std::int32_t c) {
  // A negative c needs no test here, since it becomes the minimum and positiveOrZero turns it into
  // 0.
  if (a <= 0 || b <= 0)
    return 0;
  return positiveOrZero(std::min({a, b, c}));
}

} // namespace

std::uint16_t timeDepositable(const AccountView &account, const BankRules &rules,
                              const LiveAllowance &live) {
  // With 60 minutes left, a balance of 1400 under a maximum of 1440 and nothing deposited of 1440
  // today, the terms are 55, 40 and 1440, so 40 may be deposited.
  return smallestOfThree(std::int32_t{live.timeLeft} - timeReserve,
                         std::int32_t{rules.maxTimeBalance} - account.timeBalance(),
                         std::int32_t{rules.maxTimeDeposit} - account.timeDepositedToday());
}

std::uint16_t kbytesDepositable(const AccountView &account, const BankRules &rules,
                                const LiveAllowance &live) {
  return smallestOfThree(live.kbytesLeft,
                         std::int32_t{rules.maxKbyteBalance} - account.kbyteBalance(),
                         std::int32_t{rules.maxKbyteDeposit} - account.kbytesDepositedToday());
}

std::uint16_t timeWithdrawable(const AccountView &account, const BankRules &rules,
                               const LiveAllowance &live) {
  std::uint16_t m =
      withinDaily(account.timeBalance(), rules.maxTimeWithdraw, account.timeWithdrawnToday());
  // With a ceiling of 120 and 100 minutes left, 15 more fit; at 115 or above nothing does,
  // whatever the balance.
  std::uint16_t e = positiveOrZero(std::int32_t{live.maxTimeLeft} - live.timeLeft - timeReserve);
  return std::min(m, e);
}

std::uint16_t kbytesWithdrawable(const AccountView &account, const BankRules &rules) {
  return withinDaily(account.kbyteBalance(), rules.maxKbyteWithdraw,
                     account.kbytesWithdrawnToday());
}

// Tests the same three bounds as timeDepositable, so bankOk comes back exactly when that function
// gives more than 0. When several bounds are used up, the first one tested is reported.
int timeDepositRefusal(const AccountView &account, const BankRules &rules,
                       const LiveAllowance &live) {
  if (account.timeBalance() >= rules.maxTimeBalance)
    return AccountFull;
  if (live.timeLeft <= timeReserve)
    return NotEnoughTime;
  if (account.timeDepositedToday() >= rules.maxTimeDeposit)
    return DepositLimitToday;
  return bankOk;
}

int kbyteDepositRefusal(const AccountView &account, const BankRules &rules,
                        const LiveAllowance &live) {
  if (account.kbyteBalance() >= rules.maxKbyteBalance)
    return AccountFull;
  if (live.kbytesLeft <= 0)
    return NotEnoughKbytes;
  if (account.kbytesDepositedToday() >= rules.maxKbyteDeposit)
    return DepositLimitToday;
  return bankOk;
}

int timeWithdrawRefusal(const AccountView &account, const BankRules &rules) {
  if (account.timeBalance() == 0)
    return AccountEmpty;
  if (account.timeWithdrawnToday() >= rules.maxTimeWithdraw)
    return WithdrawLimitToday;
  // Reached by elimination: with a balance and daily room present, only the session's ceiling can
  // have made timeWithdrawable 0. Calling this after a nonzero result would therefore report a
  // false reason.
  return UpcomingEvent;
}

// Kbytes have no session ceiling, so a nonzero balance leaves the daily maximum as the only cause.
int kbyteWithdrawRefusal(const AccountView &account) {
  return account.kbyteBalance() == 0 ? AccountEmpty : WithdrawLimitToday;
}

// The test for 0 also guards the division. A balance of 50 at a price of 20 buys 2 units, and the
// remaining 10 buy nothing.
std::uint16_t purchasable(std::uint16_t balance, std::uint16_t price) {
  return price == 0 ? 0 : static_cast<std::uint16_t>(balance / price);
}

int purchaseRefusal(std::uint16_t price) {
  return price == 0 ? NoPrice : AccountEmpty;
}

// Compares with the room left instead of adding, because counter + amount could wrap in 32 bits
// for a very large amount. A counter of 65000 takes 535 but not 536.
bool fitsInCounter(std::uint16_t counter, std::uint32_t amount) {
  return amount <= counterMaximum - counter;
}

std::uint16_t roomFor(std::uint16_t counter, std::uint32_t amount) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(amount, counterMaximum - counter));
}

std::uint16_t loanOffer(std::uint16_t borrowed, std::uint16_t maxLoan) {
  return borrowed != 0 ? 0 : maxLoan;
}

// An offer of 0 from loanOffer is refused even at 0 percent, so an open debt blocks a new loan
// through this test.
bool loanRefused(std::uint16_t offer, std::uint16_t interest) {
  return offer <= interest;
}

// Exact only while the full debt is at most 65535: 60000 at 10 percent is 66000 and comes out as
// 464. Check fullLoanDebt against the counter first.
std::uint16_t loanDebt(std::uint16_t amount, std::uint16_t interest) {
  return static_cast<std::uint16_t>(fullLoanDebt(amount, interest));
}

std::uint32_t fullLoanDebt(std::uint16_t amount, std::uint16_t interest) {
  // Widening first keeps the product whole, as even 65535 * 65535 fits in 32 unsigned bits. For
  // 155 at 10 percent it is 1550, which adds 15 and gives a debt of 170.
  std::uint32_t product = std::uint32_t{amount} * interest;
  return amount + product / 100;
}

std::int16_t daysUntilPayback(std::uint16_t borrowed, const Date &paybackDate, const Date &today) {
  if (borrowed == 0)
    return 0;
  return Date::daysBetween(paybackDate, today);
}

Date daysAhead(const Date &today, int days) {
  // A stored date holds the years 1900 to 2155: a day beyond them is the nearest one it holds,
  // rather than a year byte that wraps round to a date long past.
  static const DayNumber first = Date(1, 1, 0).dayNumber();
  static const DayNumber last = Date(31, 12, 255).dayNumber();
  DayNumber day = today.dayNumber() + days;
  return Date(day < first ? first : day > last ? last : day);
}

ForcedRepayment forcedRepayment(std::uint16_t borrowed, std::int32_t liveLeft,
                                std::uint16_t balance) {
  ForcedRepayment result;
  // Dividing first sets the rounding: 50 left gives 16 * 2 = 32, not 33. With a debt of 100 and a
  // balance of 40, 32 comes from the session, 40 from the balance, and 28 remains owed.
  std::int32_t twoThirds = liveLeft > 0 ? (liveLeft / 3) * 2 : 0;
  result.fromLive = static_cast<std::uint16_t>(std::min<std::int32_t>(twoThirds, borrowed));
  result.fromBalance =
      std::min<std::uint16_t>(static_cast<std::uint16_t>(borrowed - result.fromLive), balance);
  result.rest = static_cast<std::uint16_t>(borrowed - result.fromLive - result.fromBalance);
  return result;
}

std::int16_t parseAmount(const char *answer) {
  return answer == nullptr ? 0 : atoi16(answer);
}
