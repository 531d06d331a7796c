#include "bank/horavex/ExternalSupport.h"

#include <algorithm>

#include "bank/BankLimits.h"
#include "bank/Bankbook.h"
#include "bank/SupportOrder.h"
#include "bank/horavex/BankScreen.h"
#include "common/BankbookRecord.h"
#include "common/DataFile.h"
#include "common/DosPath.h"
#include "common/HostUserRecord.h"
#include "common/PendingWrites.h"
#include "common/UserIndexFile.h"
#include "frame/HostServices.h"
#include "frame/screen/LibraryError.h"
#include "frame/screen/Screen.h"

namespace {

constexpr std::uint16_t fileBufferSize = 4096;
constexpr std::uint16_t supportFileMode =
    DataFile::modeRead | DataFile::modeText | DataFile::modeDenyAll;

void readOrders(DataFile &file, ItemList &orders) {
  for (;;) {
    std::int32_t start = file.tell();
    String line = file.readLine();
    if (line.isEmpty())
      break;
    SupportOrder *order = new SupportOrder;
    std::int32_t end = file.tell();
    if (start >= 0 && end > start) {
      order->lineStart = start;
      order->lineLength = end - start;
      order->lineEnded = line.text()[line.length() - 1] == '\n';
    }
    if (!order->parse(line.text()) || !orders.append(order))
      delete order;
  }
}

// Stages the blanking of every line of the file for the user whose name key is crc (the order
// applied and any later one for him, which is never applied): done in the same step as the
// user's record is stored, so a node killed before the file is deleted does not apply them
// again at the next start.
void stageApplied(BankSession &session, const char *fileName, ItemList &orders, std::uint32_t crc) {
  std::string pending = session.pendingFile();
  std::string path = DosPath::toLinux(fileName);
  if (pending.empty() || path.empty())
    return;
  for (orders.first(); !orders.atEnd(); orders.next()) {
    const SupportOrder *order = static_cast<const SupportOrder *>(orders.get());
    if (!order->isFor(crc) || order->lineStart < 0)
      continue;
    PendingWrites::Write blank;
    blank.path = path;
    blank.offset = order->lineStart;
    blank.bytes.assign(static_cast<std::size_t>(order->lineLength), ' ');
    if (order->lineEnded)
      blank.bytes.back() = '\n';
    PendingWrites::add(pending, blank);
  }
}

// The first order of the list for the user whose name key is crc, or null.
const SupportOrder *orderFor(ItemList &orders, std::uint32_t crc) {
  for (orders.first(); !orders.atEnd(); orders.next()) {
    const SupportOrder *order = static_cast<const SupportOrder *>(orders.get());
    if (order->isFor(crc))
      return order;
  }
  return nullptr;
}

void record(BankSession &session, const String &user, std::uint16_t amount, std::uint16_t type) {
  session.writeBankbook(user.text(), nullptr, amount, type);
}

// A charge larger than the balance: the rest becomes a time loan with the user's interest. A debt
// that would pass what the counter holds is capped there, and the report says so.
void chargeWithLoan(BankSession &session, std::uint8_t *userRecord, const SupportOrder &order,
                    std::uint16_t charge) {
  HostUserRecord user(userRecord);
  AccountFields account(userRecord);
  BankRules rules = loadBankRules(session.home().text(), user.securityLevel());
  std::uint16_t shortfall = static_cast<std::uint16_t>(charge - account.timeBalance());
  std::uint32_t debt = fullLoanDebt(shortfall, rules.timeIntrest);
  std::uint16_t loan = roomFor(account.timeBorrowed(), debt);
  record(session, user.name(), loan, bankbookExternalLoan);
  account.setTimeBalance(0);
  account.setTimeBorrowed(static_cast<std::uint16_t>(account.timeBorrowed() + loan));
  Date today = session.today();
  std::int16_t days = 0;
  if (account.timePaybackDate().day == 0) {
    account.setTimePaybackDate(daysAhead(today, rules.timeRedemption));
    days = static_cast<std::int16_t>(rules.timeRedemption);
  } else {
    days = Date::daysBetween(account.timePaybackDate(), today);
  }
  HostPrintf("%c\xfe %c%s %chas to repay %c%u%c minutes in %c%u%c days...\n", 1, 3,
             order.name.text(), 6, 3, loan, 6, 3, static_cast<std::uint16_t>(days), 6);
  if (loan < debt)
    HostPrintf("%c\xfe %cThe debt of %c%s%c can't grow past 65535: %c%ld%c minutes are not "
               "lent!\n",
               1, 6, 3, order.name.text(), 6, 3, static_cast<std::int32_t>(debt - loan), 6);
}

// The minutes of an order, at most what a counter holds (an amount beyond it is taken in full,
// not by its low 16 bits).
std::uint16_t orderMinutes(std::int32_t amount) {
  std::uint32_t magnitude =
      amount < 0 ? 0u - static_cast<std::uint32_t>(amount) : static_cast<std::uint32_t>(amount);
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(magnitude, counterMaximum));
}

// Applies an order to user number; false when the user's record cannot be read or stored. A
// deposit that would pass what the balance holds fills it up to that and the report says so.
bool apply(BankSession &session, std::int32_t number, const SupportOrder &order, ItemList &orders,
           std::uint32_t crc) {
  std::uint8_t userRecord[HostUserRecord::size];
  if (!session.readUserRecord(number, userRecord))
    return false;
  String name = HostUserRecord(userRecord).name();
  AccountFields account(userRecord);
  record(session, name, 0, bankbookSessionStart);
  if (order.amount > 0) {
    std::uint16_t deposited = roomFor(account.timeBalance(), orderMinutes(order.amount));
    HostPrintf("%c\xfe %cDeposited %c%ld %cminutes to the account of %c%s%c!\n", 1, 6, 3,
               static_cast<std::int32_t>(deposited), 6, 3, order.name.text(), 6);
    if (deposited < order.amount)
      HostPrintf("%c\xfe %cThe account of %c%s%c can't hold more than 65535: %c%ld%c minutes "
                 "are not deposited!\n",
                 1, 6, 3, order.name.text(), 6, 3,
                 static_cast<std::int32_t>(order.amount - deposited), 6);
    account.setTimeBalance(static_cast<std::uint16_t>(account.timeBalance() + deposited));
    record(session, name, deposited, bankbookExternalDeposit);
  } else if (order.amount < 0) {
    std::uint16_t charge = orderMinutes(order.amount);
    HostPrintf("%c\xfe %cWithdrawnn %c%u %cminutes from the account of %c%s%c!\n", 1, 6, 3, charge,
               6, 3, order.name.text(), 6);
    record(session, name, charge, bankbookExternalWithdrawal);
    if (charge <= account.timeBalance())
      account.setTimeBalance(static_cast<std::uint16_t>(account.timeBalance() - charge));
    else
      chargeWithLoan(session, userRecord, order, charge);
  }
  stageApplied(session, session.rules.externalSupport.text(), orders, crc);
  return session.writeUserRecord(number, userRecord);
}

} // namespace

void runExternalSupport(BankSession &session) {
  const String &fileName = session.rules.externalSupport;
  if (fileName.isEmpty())
    return;
  DataFile file;
  if (!file.open(fileName.text(), supportFileMode, fileBufferSize))
    return;

  HostPrintf("\n\n");
  printBankBanner();
  HostPrintf("\n%cThe TimeBank is reading the External Support File...\n%c", 3, 7);
  HostPrintf("%s\n\n", String('\xc4', 52).text());

  ItemList orders;
  readOrders(file, orders);

  UserIndexFile index(session.userFileDirectory().text());
  if (!index.open(DataFile::modeRead | DataFile::modeDenyNone, fileBufferSize)) {
    // Nothing is applied and the file stays for the next start of the bank.
    libraryError("Can't open %s: the external support file %s is kept", index.name().text(),
                 fileName.text());
    HostPrintf("%c\xfe %cThe user index can't be read: the orders are kept for the next time.\n", 1,
               6);
    file.close();
    HostPrintf("\n\n");
    pressEnter(24);
    return;
  }

  std::uint16_t count = index.recordCount();
  bool ownApplied = false;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!index.read(i))
      continue;
    std::uint32_t crc = index.nameCrc();
    const SupportOrder *order = orderFor(orders, crc);
    if (order == nullptr)
      continue;
    bool applied = apply(session, i, *order, orders, crc);
    ownApplied = ownApplied || (applied && i == session.callerNumber());
    if (!applied)
      libraryError("External support: the record of user %u can't be changed (%s:%ld)", i,
                   order->name.text(), static_cast<long>(order->amount));
  }

  // The caller's own order is in the current-user record: the host stores it, with its records,
  // before the file goes.
  if (ownApplied)
    HostUserChanged();
  // Deleted while still held, so no other node opens it in between.
  int removed = DosPath::removeFile(fileName.text());
  if (removed != 0)
    libraryError("Can't delete the external support file %s (error %d)", fileName.text(), removed);
  file.close();
  HostPrintf("\n\n");
  pressEnter(24);
  index.close();
}
