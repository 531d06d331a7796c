#pragma once
// The arithmetic of the bank's rules: how much a caller may deposit, withdraw, buy, borrow or
// repay now, why an operation is refused, and how a loan and its forced repayment are reckoned.
// Pure functions over the account fields, the level's rules and what the host says about the
// live session (minutes and kbytes left today).
#include <cstdint>

#include "bank/AccountFields.h"
#include "bank/BankRules.h"
#include "common/Date.h"

// What the host says about the caller's session now.
struct LiveAllowance {
  std::int16_t timeLeft = 0;    // minutes left today
  std::int16_t maxTimeLeft = 0; // the most minutes the time left may reach
  std::int32_t kbytesLeft = 0;  // kbytes the caller may still download today (negative: over)
};

// Minutes a caller always keeps on line: a deposit leaves them, a withdrawal stays that far
// below the most the time left may reach.
constexpr int timeReserve = 5;

// Most that may be deposited now: the smallest of what is left today (less the reserve for
// minutes), the room below the balance maximum and the room below the daily maximum; 0 when any
// of them is used up.
std::uint16_t timeDepositable(const AccountView &account, const BankRules &rules,
                              const LiveAllowance &live);
std::uint16_t kbytesDepositable(const AccountView &account, const BankRules &rules,
                                const LiveAllowance &live);
// Most that may be withdrawn now: the balance, at most the room below the daily maximum; for
// minutes also at most what keeps the time left the reserve below its ceiling.
std::uint16_t timeWithdrawable(const AccountView &account, const BankRules &rules,
                               const LiveAllowance &live);
std::uint16_t kbytesWithdrawable(const AccountView &account, const BankRules &rules);

// The reason why nothing may be deposited or withdrawn (the functions above gave 0), checked in
// the bank's order: a BankError.
int timeDepositRefusal(const AccountView &account, const BankRules &rules,
                       const LiveAllowance &live);
int kbyteDepositRefusal(const AccountView &account, const BankRules &rules,
                        const LiveAllowance &live);
int timeWithdrawRefusal(const AccountView &account, const BankRules &rules);
int kbyteWithdrawRefusal(const AccountView &account);

// How many units a balance buys at a price (rounded down). A price of 0 sells nothing: 0.
std::uint16_t purchasable(std::uint16_t balance, std::uint16_t price);
// The refusal of a purchase that can buy nothing: NoPrice for a price of 0, else AccountEmpty.
int purchaseRefusal(std::uint16_t price);

// Every counter of an account is unsigned 16-bit: it holds at most this much. An operation that
// would add past it is refused (an external support order is capped instead), so no minute or
// kbyte is lost to a counter wrapping round.
constexpr std::uint32_t counterMaximum = 0xFFFF;
// True when amount can be added to the counter without passing counterMaximum.
bool fitsInCounter(std::uint16_t counter, std::uint32_t amount);
// How much of amount the counter can still take: amount, at most the room left below
// counterMaximum.
std::uint16_t roomFor(std::uint16_t counter, std::uint32_t amount);

// The largest loan offered: 0 while a debt of the same kind remains (one loan at a time), else
// the level's maximum. A loan is refused when this is not above the interest percentage.
std::uint16_t loanOffer(std::uint16_t borrowed, std::uint16_t maxLoan);
bool loanRefused(std::uint16_t offer, std::uint16_t interest);
// The debt of a loan of amount: amount plus amount * interest / 100 (the product in full, the
// quotient rounded down), kept to 16 bits.
std::uint16_t loanDebt(std::uint16_t amount, std::uint16_t interest);
// The same debt in full, before it is kept to 16 bits: what a counter must be able to take.
std::uint32_t fullLoanDebt(std::uint16_t amount, std::uint16_t interest);

// Days from today to the payback date (negative once it has passed); 0 without a debt.
std::int16_t daysUntilPayback(std::uint16_t borrowed, const Date &paybackDate, const Date &today);
// The date days ahead of today (behind for negative days), kept within the years a stored date
// holds, 1900 to 2155.
Date daysAhead(const Date &today, int days);

// What the bank takes back of an overdue debt: two thirds (rounded down after dividing by 3) of
// what is left today, at most the debt, then from the balance what is still owed, at most the
// balance. Nothing is taken from a live allowance that is already used up (0 or negative).
struct ForcedRepayment {
  std::uint16_t fromLive = 0;
  std::uint16_t fromBalance = 0;
  std::uint16_t rest = 0; // still owed afterwards
};
ForcedRepayment forcedRepayment(std::uint16_t borrowed, std::int32_t liveLeft,
                                std::uint16_t balance);

// The amount a caller typed: its decimal value (leading blanks and a sign accepted, conversion
// stops at the first other character) as a signed 16-bit number; an empty answer is 0.
std::int16_t parseAmount(const char *answer);
