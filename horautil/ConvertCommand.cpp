/*
 * Takes balances and dates from the RATS database into the user file, in two separate passes. The
 * first pass loads the accounts worth taking into a list in memory; the second rewrites the user
 * file and looks up each named user in that list. The user file is not opened until the first pass
 * has succeeded, so a RATS file that cannot be read in full changes no user.
 */
#include "horautil/ConvertCommand.h"

#include <cstring>

#include "bank/AccountFields.h"
#include "common/UserFile.h"
#include "horautil/RatsAccount.h"
#include "horautil/RatsFile.h"
#include "horautil/RecordRewrite.h"

namespace {

enum class RatsRead { complete, readFailed, listFull };

// Reads every RATS record into the list of accounts worth taking.
RatsRead readRatsAccounts(UtilityContext &context, RatsFile &rats, std::int32_t count,
                          ItemList &accounts) {
  // A reference to the buffer inside rats: each read() replaces its contents, so whatever must
  // outlast the next read has to be copied into a RatsAccount.
  const RatsRecord &record = rats.record;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!rats.read()) {
      return RatsRead::readFailed;
    }
    if (RatsAccount::isTaken(record)) {
      auto *account = new RatsAccount(record);
      // A refused account does not belong to the list, so it is deleted here before the function
      // gives up.
      if (!accounts.append(account)) {
        delete account;
        return RatsRead::listFull;
      }
    }
    context.recordDone(i);
  }
  return RatsRead::complete;
}

// The first account of the list with this name (compared without regard to
// case), or null.
const RatsAccount *findAccount(ItemList &accounts, const String &name) {
  // The walk moves the list's own cursor, which is why the list is not const and why two walks
  // over it cannot be nested. The first match returns at once, so of two accounts with one name
  // the earlier in the file counts.
  for (accounts.first(); !accounts.atEnd(); accounts.next()) {
    const auto *account = static_cast<const RatsAccount *>(accounts.get());
    if (account->name() == name) {
      return account;
    }
  }
  return nullptr;
}

} // namespace

bool convertRatsAccounts(UtilityContext &context, int optionCount, char **options) {
  Console &console = context.console;
  console.showTitle("Convert the RATS accounts");
  if (optionCount != 1) {
    console.error("Error: No <ratspath> parameter specified!\n\a");
    return false;
  }

  RatsFile rats(options[0]);
  if (!rats.open(DataFile::modeRead, 4096)) {
    console.cannotOpen(rats.name());
    return false;
  }
  const std::int32_t count = rats.count();
  if (count == 0) {
    console.error("Error: RATS database (" + rats.name() + ") is empty!\n\a");
    return false;
  }

  console.print("\xfe ");
  console.print(static_cast<long>(count));
  console.print(" RATS data records to process... ");
  ItemList accounts;
  RatsRead ratsRead = readRatsAccounts(context, rats, count, accounts);
  console.print("\xfb\n");
  // The accounts are in memory by now, so the RATS file is not needed during the rewrite.
  rats.close();
  if (ratsRead == RatsRead::listFull) {
    // The list holds at most 32767 accounts; nothing is converted.
    console.error("Error: Too many RATS accounts in " + rats.name() + "!\n\a");
    return false;
  }
  if (ratsRead != RatsRead::complete) {
    return false;
  }

  const AccountOffsets &layout = AccountOffsets::of(AccountLayout::extensionRecord);
  RecordRewrite rewrite(context.usersFileName(), layout.recordSize);
  if (!rewrite.open()) {
    rewrite.reportOpenFailure(console);
    return false;
  }
  console.print("\xfe ");
  console.print(static_cast<long>(rewrite.recordCount()));
  console.print(" user records to process... ");

  long converted = 0;
  bool ok = rewrite.copy([&](std::uint8_t *record, std::int32_t index) {
    std::string name = ExtensionLayout::name.get(record);
    // An unused record (no name) never takes an account, not even one whose
    // name is empty in a damaged database.
    const RatsAccount *account =
        !name.empty() ? findAccount(accounts, String(name.c_str())) : nullptr;
    if (account != nullptr) {
      AccountFields fields(record, AccountLayout::extensionRecord);
      // Clearing comes before the balances are set; the other way round it would wipe out what was
      // just taken over.
      fields.clearCounters();
      fields.setTimeBalance(account->timeBalance());
      fields.setKbyteBalance(account->kbyteBalance());
      fields.setLastUsedDate(account->date());
      fields.setTimePaybackDate(account->date());
      fields.setKbytePaybackDate(account->date());
      ++converted;
    }
    context.recordDone(index);
    // Users without a match are kept as well: their records pass into the new file unchanged.
    return true;
  });
  console.print("\xfb\n");
  if (!rewrite.finish(ok)) {
    console.error("Error: I/O error while processing the user records!\n\a");
    return false;
  }
  console.print("\xfe ");
  console.print(converted);
  console.print(converted > 0 ? " RATS records" : " RATS record");
  console.print(" converted...\n");
  console.print("\xfe Done!\n");
  return true;
}
