/*
 * Moves minutes and kbytes between the live session and the account, or exchanges one for the
 * other inside the account. The operations share one path: compute the largest amount allowed,
 * refuse when it is 0, prompt, check the answer, change the counters and write a bankbook record.
 * Deposits and withdrawals change the live allowance and the balance by the same amount in
 * opposite directions, while purchases touch two account counters only. The checks stand before
 * the first change, so an early return leaves both sides in step.
 */
#include "bank/horavex/AccountOperations.h"

#include "bank/BankError.h"
#include "bank/BankLimits.h"
#include "bank/horavex/BankScreen.h"
#include "common/BankbookRecord.h"
#include "frame/HostServices.h"

namespace {

// The format must hold exactly one %u, since one value is passed.
void promptAt(int row, const char *format, unsigned value) {
  HostGotoXY(promptColumn, static_cast<std::int16_t>(row));
  HostPrintf(format, value);
}

} // namespace

bool depositTime(BankSession &session) {
  showOperationTitle("Deposit Time");
  AccountFields account = session.account();
  LiveAllowance live = session.live();
  std::uint16_t max = timeDepositable(account, session.rules, live);
  // The refusal is worked out from the same account, rules and allowance as the limit, so the
  // message fits the reason.
  if (max == 0) {
    showBankError(timeDepositRefusal(account, session.rules, live));
    return false;
  }
  // The literal is split because a hex escape takes in all hex digits after it: "\x07E" would be
  // read as one character.
  promptAt(promptRow,
           "\x07"
           "Enter amount of time to deposit (between 0 and %u)? ",
           max);
  std::int16_t v = readAmount();
  // v is signed here, so a negative result needs its own test. With max 30, both -1 and 31 are
  // refused, while 0 passes.
  if (v < 0 || v > max) {
    showBankError(IllegalValue);
    return false;
  }
  // Deposited minutes leave the session: v = 30 adjusts the caller's time by -30 and raises the
  // balance by 30.
  HostAdjustTime(static_cast<std::int16_t>(-v));
  account.setTimeBalance(static_cast<std::uint16_t>(account.timeBalance() + v));
  account.setTimeDepositedToday(static_cast<std::uint16_t>(account.timeDepositedToday() + v));
  session.writeRecord(static_cast<std::uint16_t>(v), bankbookDepositTime);
  // An amount of 0 changes no counter but still writes a record; the false result tells the menu
  // that the shown values are still right.
  return v > 0;
}

bool depositKbytes(BankSession &session) {
  showOperationTitle("Deposit Kbyte");
  AccountFields account = session.account();
  LiveAllowance live = session.live();
  std::uint16_t max = kbytesDepositable(account, session.rules, live);
  if (max == 0) {
    showBankError(kbyteDepositRefusal(account, session.rules, live));
    return false;
  }
  promptAt(promptRow,
           "\x07"
           "Enter amount of kbytes to deposit (between 0 and %u)? ",
           max);
  std::int16_t v = readAmount();
  if (v < 0 || v > max) {
    showBankError(IllegalValue);
    return false;
  }
  // Kbytes are adjusted through the session, whereas minutes go straight to the host.
  session.adjustKbytesLeft(-v);
  account.setKbyteBalance(static_cast<std::uint16_t>(account.kbyteBalance() + v));
  account.setKbytesDepositedToday(static_cast<std::uint16_t>(account.kbytesDepositedToday() + v));
  session.writeRecord(static_cast<std::uint16_t>(v), bankbookDepositKbytes);
  return v > 0;
}

bool withdrawTime(BankSession &session) {
  showOperationTitle("Withdraw Time");
  AccountFields account = session.account();
  std::uint16_t max = timeWithdrawable(account, session.rules, session.live());
  if (max == 0) {
    showBankError(timeWithdrawRefusal(account, session.rules));
    return false;
  }
  promptAt(promptRow,
           "\x07"
           "Enter amount of time to withdraw (between 0 and %u)? ",
           max);
  // Held unsigned, so one comparison covers both ends: -1 becomes 65535, which is above any
  // smaller max.
  std::uint16_t v = static_cast<std::uint16_t>(readAmount());
  // Answering 0 backs out silently, with no message and no record.
  if (v == 0)
    return false;
  if (v > max) {
    showBankError(IllegalValue);
    return false;
  }
  // The reverse of a deposit: the session gains v minutes and the balance loses them, while
  // today's withdrawn total goes up.
  HostAdjustTime(static_cast<std::int16_t>(v));
  account.setTimeBalance(static_cast<std::uint16_t>(account.timeBalance() - v));
  account.setTimeWithdrawnToday(static_cast<std::uint16_t>(account.timeWithdrawnToday() + v));
  session.writeRecord(v, bankbookWithdrawTime);
  return true;
}

bool withdrawKbytes(BankSession &session) {
  showOperationTitle("Withdraw Kbyte");
  AccountFields account = session.account();
  // Unlike the limit for minutes, this one does not depend on the live allowance.
  std::uint16_t max = kbytesWithdrawable(account, session.rules);
  if (max == 0) {
    showBankError(kbyteWithdrawRefusal(account));
    return false;
  }
  promptAt(promptRow,
           "\x07"
           "Enter amount of kbyte to withdraw (between 0 and %u)? ",
           max);
  std::uint16_t v = static_cast<std::uint16_t>(readAmount());
  if (v == 0)
    return false;
  if (v > max) {
    showBankError(IllegalValue);
    return false;
  }
  session.adjustKbytesLeft(v);
  account.setKbyteBalance(static_cast<std::uint16_t>(account.kbyteBalance() - v));
  account.setKbytesWithdrawnToday(static_cast<std::uint16_t>(account.kbytesWithdrawnToday() + v));
  session.writeRecord(v, bankbookWithdrawKbytes);
  return true;
}

namespace {

// One direction of a purchase: what is bought, what pays for it, and the texts.
struct Purchase {
  const char *title;
  // The counter that grows by the amount entered.
  AccountCounter bought;
  // The counter that shrinks by the amount times the price.
  AccountCounter paidWith;
  // Format taking the price and then the largest amount, in that order.
  const char *priceLine;
  const char *prompt;
  std::uint16_t type;
};

// Exchanges one balance for the other without touching the live session. At a price of 20, buying
// 3 adds 3 to the bought counter and takes 60 from the paying one.
bool buy(BankSession &session, const Purchase &purchase, std::uint16_t price) {
  showOperationTitle(purchase.title);
  AccountFields account = session.account();
  std::uint16_t max = purchasable(account.counter(purchase.paidWith), price);
  if (max == 0) {
    showBankError(purchaseRefusal(price));
    return false;
  }
  HostGotoXY(promptColumn, promptRow);
  HostPrintf(purchase.priceLine, price, max);
  // One row further down, so that the price line stays readable above the question.
  promptAt(promptRow + 1, purchase.prompt, max);
  std::uint16_t v = static_cast<std::uint16_t>(readAmount());
  if (v == 0)
    return false;
  if (v > max) {
    showBankError(IllegalValue);
    return false;
  }
  // Counters are 16 bits wide: 65530 plus 10 would wrap to 4. The test comes before either counter
  // is set, so a refused purchase costs nothing.
  if (!fitsInCounter(account.counter(purchase.bought), v)) {
    showBankError(CounterFull);
    return false;
  }
  account.setCounter(purchase.bought,
                     static_cast<std::uint16_t>(account.counter(purchase.bought) + v));
  // The subtraction has no check of its own; it relies on v being within the max that purchasable
  // gave for this balance and price.
  account.setCounter(purchase.paidWith,
                     static_cast<std::uint16_t>(account.counter(purchase.paidWith) - v * price));
  session.writeRecord(v, purchase.type);
  return true;
}

constexpr Purchase timePurchase{
    "Buy Time",
    AccountCounter::timeBalance,
    AccountCounter::kbyteBalance,
    "\x06You have to pay \x03%u \x06kbytes to buy\x03 1 \x06minute. You can buy \x03%u "
    "\x06minutes.\n",
    "\x07"
    "Enter amount of time to buy (between 0 and %u)? ",
    bankbookBuyTime};

// The mirror of timePurchase, with the two counters swapped. Its price counts minutes per kbyte,
// the other one kbytes per minute.
constexpr Purchase kbytePurchase{
    "Buy Kbyte",
    AccountCounter::kbyteBalance,
    AccountCounter::timeBalance,
    "\x06You have to pay \x03%u \x06minutes to buy\x03 1 \x06kbyte. You can buy \x03%u "
    "\x06kbytes.\n",
    "\x07"
    "Enter amount of kbyte to buy (between 0 and %u)? ",
    bankbookBuyKbytes};

} // namespace

bool buyTime(BankSession &session) {
  return buy(session, timePurchase, session.rules.costPerMinute);
}

bool buyKbytes(BankSession &session) {
  return buy(session, kbytePurchase, session.rules.costPerKByte);
}
