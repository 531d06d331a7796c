/*
 * Chooses how the bank runs from the command words and holds the two modes without a menu. Both
 * print from top to bottom and end by waiting for Enter. The daily reset runs before the choice,
 * so each mode starts from counters already brought up to the current day.
 */
#include "bank/horavex/BankModes.h"

#include <strings.h>

#include "bank/horavex/BankScreen.h"
#include "bank/horavex/LoanOperations.h"
#include "common/BankbookRecord.h"
#include "frame/HostServices.h"
#include "frame/screen/Screen.h"

void runCheckMode(BankSession &session) {
  printBankBanner();
  HostPrintf("\n");
  HostPrintf("\n%cThe TimeBank is checking your account...\n%c", 3, 7);
  HostPrintf("%s\n\n", String('\xc4', 40).text());
  session.loadRules();
  // Two separate statements on purpose: joining the calls with || would skip the kbyte loan
  // whenever the time loan gave a notice.
  bool timeNotice = checkTimeLoan(session);
  bool kbyteNotice = checkKbyteLoan(session);
  if (timeNotice || kbyteNotice)
    session.touchLastUsed();
  else
    HostPrintf("%c\xfe %cYour account seems to be OK...\n", 6, 7);
  HostPrintf("\n");
  pressEnter(-1);
}

void runDepositMode(BankSession &session) {
  session.loadRules();
  if (!session.rules.hasAccessRights)
    return;
  AccountFields account = session.account();
  // Both limits are taken once and used for the offer and for the deposit, so the caller gets the
  // amounts that were shown.
  std::uint16_t t = timeDepositable(account, session.rules, session.live());
  std::uint16_t k = kbytesDepositable(account, session.rules, session.live());
  // With nothing to deposit the mode ends without printing or waiting.
  if (t == 0 && k == 0)
    return;
  printBankBanner();
  HostPrintf("\n");
  HostPrintf("\n%cThe TimeBank is checking your statistics...\n%c", 3, 7);
  HostPrintf("%s\n\n", String('\xc4', 43).text());
  if (t > 0)
    HostPrintf("%c\xfe %cYou have %c%u %cminutes left to deposit for today.\n", 6, 7, 3, t, 7);
  if (k > 0)
    HostPrintf("%c\xfe %cYou have %c%u %ckbytes left to deposit for today.\n", 6, 7, 3, k, 7);
  HostPrintf("\n%cDo you want to deposit them on your timebank account?", 7);
  if (HostAskYesNo(1) == 1) {
    session.touchLastUsed();
    // Written ahead of the deposits, so that they stand under their own heading in the bankbook.
    session.writeRecord(0, bankbookSessionStart);
    HostPrintf("\n\n");
    if (t > 0) {
      account.setTimeBalance(static_cast<std::uint16_t>(account.timeBalance() + t));
      account.setTimeDepositedToday(static_cast<std::uint16_t>(account.timeDepositedToday() + t));
      HostAdjustTime(static_cast<std::int16_t>(-t));
      HostPrintf("%c\xfe %c%u %cminutes deposited on your timebank account.\n", 6, 3, t, 7);
      session.writeRecord(t, bankbookDepositTime);
    }
    if (k > 0) {
      account.setKbyteBalance(static_cast<std::uint16_t>(account.kbyteBalance() + k));
      account.setKbytesDepositedToday(
          static_cast<std::uint16_t>(account.kbytesDepositedToday() + k));
      // Widened before negating, so the full 16-bit range survives: 40000 becomes -40000, which 16
      // signed bits could not hold.
      session.adjustKbytesLeft(-std::int32_t{k});
      HostPrintf("%c\xfe %c%u \x07kbytes deposited on your timebank account.\n", 6, 3, k);
      session.writeRecord(k, bankbookDepositKbytes);
    }
    HostPrintf("\n");
  }
  HostPrintf("\n");
  pressEnter(-1);
}

int horavexMain(int count, char **words) {
  // Falls back to an empty path when no words were passed.
  BankSession session(count > 0 && words != nullptr ? words[0] : "");
  session.dailyReset();
  // The count includes the module's own path, so 2 means one word: "check" runs the check mode,
  // and an unknown word matches neither test.
  if (count == 2) {
    if (strcasecmp(words[1], "CHECK") == 0)
      runCheckMode(session);
    if (strcasecmp(words[1], "DEPOSIT") == 0)
      runDepositMode(session);
  } else {
    runInteractiveBank(session);
  }
  return 0;
}
