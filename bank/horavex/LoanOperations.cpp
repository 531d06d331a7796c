/*
 * Lends minutes and kbytes to the caller, takes repayments and collects overdue debts. One set of
 * routines serves both: a LoanKind supplies the counters, record types and texts, and the public
 * functions only pass timeLoan or kbyteLoan. The routines write straight into the caller's current
 * account, so they finish their checks before the first counter changes. Borrowing sets the
 * payback date, repaying the whole debt clears it, and the loan check compares it with today.
 */
#include "bank/horavex/LoanOperations.h"

#include "bank/BankError.h"
#include "bank/horavex/BankScreen.h"
#include "common/BankbookRecord.h"
#include "frame/HostServices.h"

namespace {

// The fields, rules and texts of one kind of loan.
struct LoanKind {
  AccountCounter balance;
  AccountCounter borrowed;
  // Chooses what a counter name can't: the rules, the payback date and the live allowance.
  bool isTime;
  const char *lendTitle;
  const char *offerLine;
  const char *lendPrompt;
  std::uint16_t lendType;
  const char *repayTitle;
  const char *repayPrompt;
  std::uint16_t repayType;
  std::uint16_t forcedType;
  // Loan check texts.
  const char *dueToday;
  // This text and the ones below take three colours, the amount and a closing colour; dueToday
  // takes two more colours.
  const char *allTaken;
  const char *mustRepay;
  const char *takingLive;
  const char *takingBalance;
  const char *stillOwed;
  const char *reminder;
};

// The values are matched to the fields by position, and two swapped texts would still compile. The
// prompts split the literal after \x07 because the E of "Enter" is a hex digit and would become
// part of the escape.
const LoanKind timeLoan{
    AccountCounter::timeBalance,
    AccountCounter::timeBorrowed,
    true,
    "Lend Time",
    "\x06You have to pay \x03%u%% \x06intrest for your loan. You can lend \x03%u \x06minutes.\n",
    "\x07"
    "Enter #time to lend (between %u and %u)? ",
    bankbookLendTime,
    "Repay Time",
    "\x07"
    "Enter amount of time to repay to the bank (between 0 and %u)? ",
    bankbookRepayTime,
    bankbookForcedRepayTime,
    "\n%c\xfe %cYou have borrowed %c%u %cminutes and should repay them %cTODAY%c!\n",
    "%c\xfe %cYou have to repay the %c%u %cminutes you've lended, but all your time for\n"
    "  today is already taken by the bank.\n",
    "%c\xfe %cYou have to repay the %c%u %cminutes you've borrowed from the bank.\n",
    "%c\xfe    %cThe bank is taking %c%u %cminutes from your available time!\n",
    "%c\xfe    %cThe bank is taking %c%u %cminutes from your time balance!\n",
    "%c\xfe    %cYou still have to pay %c%u %cminutes to the bank!\n",
    "%c\xfe %cDon't forget to repay the %c%u %cminutes you've borrowed from the bank!\n ",
};

// Each text must take the same arguments in the same order as its timeLoan counterpart, since the
// same HostPrintf calls print both.
const LoanKind kbyteLoan{
    AccountCounter::kbyteBalance,
    AccountCounter::kbytesBorrowed,
    false,
    "Lend Kbyte",
    "\x06You have to pay \x03%u%% \x06intrest for your loan. You can lend \x03%u \x06kbytes.\n",
    "\x07"
    "Enter #kbyte to lend (between %u and %u)? ",
    bankbookLendKbytes,
    "Repay Kbyte",
    "\x07"
    "Enter amount of kbyte to repay to the bank (between 0 and %u)? ",
    bankbookRepayKbytes,
    bankbookForcedRepayKbytes,
    "%c\xfe %cYou have borrowed %c%u %ckbytes and should repay them %cTODAY%c!\n",
    "%c\xfe %cYou have to repay the %c%u %ckbytes you've lended, but all your kbyte for\n"
    "  today is already taken by the bank.\n",
    "%c\xfe %cYou have to repay the %c%u %ckbytes you've borrowed from the bank.\n",
    "%c\xfe    %cThe bank is taking %c%u %ckbytes from your available kbytes!\n",
    "%c\xfe    %cThe bank is taking %c%u %ckbytes from your kbyte balance!\n",
    "%c\xfe    %cYou still have to pay %c%u %ckbytes to the bank!\n",
    "%c\xfe %cDon't forget to repay the %c%u %ckbytes you've borrowed from the bank!\n ",
};

Date paybackDate(const AccountView &account, const LoanKind &kind) {
  return kind.isTime ? account.timePaybackDate() : account.kbytePaybackDate();
}

void setPaybackDate(AccountFields &account, const LoanKind &kind, const Date &date) {
  if (kind.isTime)
    account.setTimePaybackDate(date);
  else
    account.setKbytePaybackDate(date);
}

// The sum is cut to 16 bits, so callers must check the range first: 65530 + 10 would be stored as
// 4.
void add(AccountFields &account, AccountCounter which, int delta) {
  account.setCounter(which, static_cast<std::uint16_t>(account.counter(which) + delta));
}

bool borrow(BankSession &session, const LoanKind &kind) {
  showOperationTitle(kind.lendTitle);
  AccountFields account = session.account();
  const BankRules &rules = session.rules;
  std::uint16_t interest = kind.isTime ? rules.timeIntrest : rules.kbyteIntrest;
  std::uint16_t offer = loanOffer(account.counter(kind.borrowed),
                                  kind.isTime ? rules.maxTimeLoan : rules.maxKbyteLoan);
  if (loanRefused(offer, interest)) {
    showBankError(LoanRefused);
    return false;
  }
  HostGotoXY(promptColumn, promptRow);
  HostPrintf(kind.offerLine, interest, offer);
  HostGotoXY(promptColumn, promptRow + 1);
  HostPrintf(kind.lendPrompt, interest, offer);
  std::uint16_t v = static_cast<std::uint16_t>(readAmount());
  // The interest figure is also the smallest loan: with interest 5 and an offer of 60, answers
  // from 5 to 60 pass. A negative answer has become a large number by now, -5 being 65531, and
  // fails against such an offer.
  if (v < interest || v > offer) {
    // A 0, which is also the empty answer, ends the operation without a message.
    if (v != 0)
      showBankError(IllegalValue);
    return false;
  }
  // Neither the balance nor the debt may pass what a counter holds.
  if (!fitsInCounter(account.counter(kind.balance), v) ||
      !fitsInCounter(account.counter(kind.borrowed), fullLoanDebt(v, interest))) {
    showBankError(CounterFull);
    return false;
  }
  // The balance gets v alone, while the debt gets the figure loanDebt works out with the interest.
  add(account, kind.balance, v);
  add(account, kind.borrowed, loanDebt(v, interest));
  session.writeRecord(v, kind.lendType);
  // Set at every loan, so borrowing again moves the date for the older debt too.
  setPaybackDate(
      account, kind,
      daysAhead(session.today(), kind.isTime ? rules.timeRedemption : rules.kbyteRedemption));
  return v > 0;
}

bool repay(BankSession &session, const LoanKind &kind) {
  showOperationTitle(kind.repayTitle);
  AccountFields account = session.account();
  std::uint16_t borrowed = account.counter(kind.borrowed);
  std::uint16_t balance = account.counter(kind.balance);
  // The smaller of the two keeps both subtractions below from passing 0: a debt of 50 with a
  // balance of 30 allows 30, a debt of 20 allows 20.
  std::uint16_t max = borrowed < balance ? borrowed : balance;
  if (max == 0) {
    showBankError(NothingToRepay);
    return false;
  }
  HostGotoXY(promptColumn, promptRow);
  HostPrintf(kind.repayPrompt, max);
  std::uint16_t v = static_cast<std::uint16_t>(readAmount());
  if (v == 0)
    return false;
  if (v > max) {
    showBankError(IllegalValue);
    return false;
  }
  // v becomes an int before the minus, so 20 is passed as -20.
  add(account, kind.balance, -v);
  add(account, kind.borrowed, -v);
  session.writeRecord(v, kind.repayType);
  // A part repayment keeps its date; only a debt of 0 clears it.
  if (account.counter(kind.borrowed) == 0)
    setPaybackDate(account, kind, Date());
  return true;
}

// Returns whether anything was shown, not whether the loan is settled. The days left decide: more
// than 3 is silent, 1 to 3 reminds, 0 warns, and below 0 collects. Nothing is taken on the payback
// day itself.
bool checkLoan(BankSession &session, const LoanKind &kind) {
  AccountFields account = session.account();
  std::uint16_t borrowed = account.counter(kind.borrowed);
  if (borrowed == 0)
    return false;
  std::int16_t days = daysUntilPayback(borrowed, paybackDate(account, kind), session.today());
  if (days == 0) {
    HostPrintf(kind.dueToday, 6, 7, 3, borrowed, 7, 0x12, 7);
    return true;
  }
  if (days > 0 && days <= 3) {
    HostPrintf(kind.reminder, 6, 7, 3, borrowed, 7);
    return true;
  }
  if (days > 0)
    return false;

  std::int32_t liveLeft = kind.isTime ? HostTimeLeft() : session.kbytesLeftToday();
  ForcedRepayment taken = forcedRepayment(borrowed, liveLeft, account.counter(kind.balance));
  // With nothing to take, the debt and the date stay as they are and no record is written.
  if (taken.fromLive == 0 && taken.fromBalance == 0) {
    HostPrintf(kind.allTaken, 6, 7, 3, borrowed, 7);
    return true;
  }
  HostPrintf(kind.mustRepay, 6, 7, 3, borrowed, 7);
  if (taken.fromLive > 0) {
    HostPrintf(kind.takingLive, 6, 7, 3, taken.fromLive, 7);
    // The live part is taken from the host's allowance, not from an account counter, so it needs
    // its own call for each kind.
    if (kind.isTime)
      HostAdjustTime(static_cast<std::int16_t>(-taken.fromLive));
    else
      session.adjustKbytesLeft(-std::int32_t{taken.fromLive});
  }
  if (taken.fromBalance > 0) {
    HostPrintf(kind.takingBalance, 6, 7, 3, taken.fromBalance, 7);
    add(account, kind.balance, -taken.fromBalance);
  }
  // The session start gives the forced repayment a heading in the bankbook viewer.
  session.writeRecord(0, bankbookSessionStart);
  session.writeRecord(static_cast<std::uint16_t>(taken.fromLive + taken.fromBalance),
                      kind.forcedType);
  // A remaining debt keeps its past date, so the next check collects again. If a debt of 50 is
  // split into 30 live, 15 from the balance and a rest of 5, those 5 stay owed.
  if (taken.rest > 0)
    HostPrintf(kind.stillOwed, 6, 7, 3, taken.rest, 7);
  else
    setPaybackDate(account, kind, Date());
  account.setCounter(kind.borrowed, taken.rest);
  // Comes after the last counter change, so the host stores the finished account together with the
  // staged repayment record.
  HostUserChanged();
  return true;
}

} // namespace

bool borrowTime(BankSession &session) {
  return borrow(session, timeLoan);
}
bool borrowKbytes(BankSession &session) {
  return borrow(session, kbyteLoan);
}
bool repayTime(BankSession &session) {
  return repay(session, timeLoan);
}
bool repayKbytes(BankSession &session) {
  return repay(session, kbyteLoan);
}
bool checkTimeLoan(BankSession &session) {
  return checkLoan(session, timeLoan);
}
// Here the live part is collected by raising the kbytes counted as downloaded today.
bool checkKbyteLoan(BankSession &session) {
  return checkLoan(session, kbyteLoan);
}
