/*
 * Maps the bank's refusal codes to fixed texts through a table searched from top to bottom. The
 * texts are string literals, so a returned pointer stays valid for the whole run and must not be
 * freed.
 */
#include "bank/BankError.h"

namespace {

struct ErrorText {
  int code;
  const char *message;
};

// The rows are not in code order and the codes have gaps (-7 and -17), so the code is matched by
// value and never used as an index.
constexpr ErrorText errorTexts[] = {
    {AccountFull, "You can't deposit because your account is full!"},
    {AccountEmpty, "You can't withdraw, buy or transfer because your account is empty!"},
    {DepositLimitToday, "You can't deposit because you reached the maximum for today!"},
    {WithdrawLimitToday, "You can't withdraw because you reached the maximum for today!"},
    {IllegalValue, "You've specified an illegal value!"},
    {NoPrice, "You can't buy because the sysop has set no price for your level!"},
    {CounterFull, "You can't, because your account can't hold more than 65535!"},
    {LoanRefused, "Loan refused! You've borrowed the maximum, or have to repay a loan!"},
    {NothingToRepay, "You can't repay what you haven't lended..."},
    {NotEnoughTime, "You haven't enough time left!"},
    {NotEnoughKbytes, "You haven't enough kbytes left!"},
    {OwnAccount, "Isn't it silly to transfer time or kbyte to your own account?"},
    {UpcomingEvent, "Due to an upcoming event, you can't withdraw more time!"},
    {NoTimeTransfer, "You're not allowed to transfer time to another user!"},
    {NoKbyteTransfer, "You're not allowed to transfer kbytes to another user!"},
    {NoTransfer, "You're not allowed to transfer time and/or kbytes to another user!"},
    {ReceiverFull, "You can't, because the receiver's account can't hold more than 65535!"},
};

} // namespace

const char *bankErrorMessage(int code) {
  for (const ErrorText &text : errorTexts)
    if (text.code == code)
      return text.message;
  // bankOk has no row either, so success also ends here and yields null.
  return nullptr;
}
