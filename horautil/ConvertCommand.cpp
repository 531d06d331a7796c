#include "horautil/ConvertCommand.h"

#include <cstring>

#include "bank/AccountFields.h"
#include "horautil/RatsAccount.h"
#include "horautil/RatsRecord.h"
#include "horautil/RecordReader.h"
#include "horautil/RecordRewrite.h"

namespace {

constexpr const char *ratsFile = "Rats.Dat";
constexpr int userNameWidth = 36;

// Reads every RATS record into the list of accounts worth taking. False when
// a record could not be read.
bool readRatsAccounts(UtilityContext &context, RecordReader &rats, ItemList &accounts) {
  RatsRecord record;
  for (std::int32_t i = 0; i < rats.count(); ++i) {
    if (!rats.readNext(record.bytes())) {
      return false;
    }
    record.makeNameText();
    if (RatsAccount::isTaken(record)) {
      auto *account = new RatsAccount(record);
      if (!accounts.append(account)) {
        delete account;
        return false;
      }
    }
    context.recordDone(i);
  }
  return true;
}

// The first account of the list with this name (compared without regard to
// case), or null.
const RatsAccount *findAccount(ItemList &accounts, const String &name) {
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

  RecordReader rats(recordFileName(options[0], ratsFile), RatsRecord::size);
  if (!rats.open()) {
    console.error("Error: Can't open " + rats.name() + "...\n\a");
    return false;
  }
  if (rats.count() == 0) {
    console.error("Error: RATS database (" + rats.name() + ") is empty!\n\a");
    return false;
  }

  console.print("\xfe ");
  console.print(static_cast<long>(rats.count()));
  console.print(" RATS data records to process... ");
  ItemList accounts;
  bool ratsRead = readRatsAccounts(context, rats, accounts);
  console.print("\xfb\n");
  rats.close();
  if (!ratsRead) {
    return false;
  }

  const AccountOffsets &layout = AccountOffsets::of(AccountLayout::extensionRecord);
  RecordRewrite rewrite(context.usersFileName(), layout.recordSize);
  if (!rewrite.open()) {
    console.error("Error: Can't open " + rewrite.failedName() + "...\n\a");
    return false;
  }
  console.print("\xfe ");
  console.print(static_cast<long>(rewrite.recordCount()));
  console.print(" user records to process... ");

  long converted = 0;
  bool ok = rewrite.copy([&](std::uint8_t *record, std::int32_t index) {
    char name[userNameWidth + 1];
    std::memcpy(name, record, userNameWidth);
    name[userNameWidth] = 0;
    const RatsAccount *account = findAccount(accounts, String(name));
    if (account != nullptr) {
      AccountFields fields(record, AccountLayout::extensionRecord);
      fields.clearCounters();
      fields.setTimeBalance(account->timeBalance());
      fields.setKbyteBalance(account->kbyteBalance());
      fields.setLastUsedDate(account->date());
      fields.setTimePaybackDate(account->date());
      fields.setKbytePaybackDate(account->date());
      ++converted;
    }
    context.recordDone(index);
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
