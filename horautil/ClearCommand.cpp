/*
 * Resets the bank account in every user record in one pass over the user file. Each record is
 * changed in the buffer that the rewrite hands to the callback, and the new file counts only once
 * finish() succeeds. A failed open or finish ends the command with an error text and false.
 */
#include "horautil/ClearCommand.h"

#include "bank/AccountFields.h"
#include "horautil/RecordRewrite.h"

bool clearAccounts(UtilityContext &context) {
  Console &console = context.console;
  console.showTitle("Clear Accounts");

  const AccountOffsets &layout = AccountOffsets::of(AccountLayout::extensionRecord);
  RecordRewrite rewrite(context.usersFileName(), layout.recordSize);
  if (!rewrite.open()) {
    rewrite.reportOpenFailure(console);
    return false;
  }
  console.print("\xfe ");
  console.print(static_cast<long>(rewrite.recordCount()));
  console.print(" user records to process... ");

  const Date today = context.today;
  bool ok = rewrite.copy([&](std::uint8_t *record, std::int32_t index) {
    AccountFields account(record, AccountLayout::extensionRecord);
    account.clearCounters();
    account.setLastUsedDate(today);
    account.setTimePaybackDate(today);
    account.setKbytePaybackDate(today);
    context.recordDone(index);
    // The result says whether the record goes into the new file; clearing an account must not drop
    // its user.
    return true;
  });
  console.print("\xfb\n");
  if (!rewrite.finish(ok)) {
    console.error("Error: I/O error while processing the user records!\n\a");
    return false;
  }
  console.print("\xfe Done!\n");
  return true;
}
