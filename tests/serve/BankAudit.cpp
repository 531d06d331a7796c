#include "BankAudit.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "bank/AccountFields.h"
#include "bank/BankLimits.h"
#include "common/BankbookRecord.h"
#include "host/core/BbsFolder.h"
#include "host/core/HostFiles.h"
#include "host/storage/users/BbsUser.h"
#include "host/storage/users/ExtensionMirror.h"

namespace {

// The callers' level lends without interest (demo rules of level 100).
constexpr std::uint16_t interest = 0;
constexpr std::size_t nameWidth = 36;
constexpr std::size_t unusedOffset = 82;

std::vector<std::uint8_t> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// True when the text field ends in a NUL and has only zero bytes after it.
bool zeroPadded(const std::uint8_t *field, std::size_t width) {
  const std::uint8_t *end = std::find(field, field + width, 0);
  return end != field + width &&
         std::all_of(end, field + width, [](std::uint8_t b) { return b == 0; });
}

} // namespace

BankAudit::BankAudit(const std::string &bbsDirectory, const std::vector<std::string> &names,
                     Accounts accounts) {
  for (const std::string &name : names)
    movements_[name];
  readBankbook(HostFiles::pathIn(bbsDirectory, "Horavex.Bin"), names);
  readUsers(HostFiles::pathIn(bbsDirectory, BbsFolder::userFile),
            HostFiles::pathIn(bbsDirectory, BbsFolder::extensionFile), accounts);
}

void BankAudit::readBankbook(const std::string &path, const std::vector<std::string> &names) {
  std::vector<std::uint8_t> bytes = readFile(path);
  if (bytes.size() % BankbookRecord::size != 0)
    faults_.push_back("the bankbook ends in a partial record (" + std::to_string(bytes.size()) +
                      " bytes)");
  std::set<std::string> known(names.begin(), names.end());
  const std::set<std::uint16_t> kinds = {bankbookSessionStart, bankbookDepositTime,
                                         bankbookWithdrawTime, bankbookTransferTime,
                                         bankbookLendTime,     bankbookRepayTime};
  for (std::size_t at = 0; at + BankbookRecord::size <= bytes.size(); at += BankbookRecord::size) {
    ++bankbookRecords_;
    BankbookRecord record;
    std::copy_n(bytes.data() + at, BankbookRecord::size, record.bytes());
    std::string where = "bankbook record " + std::to_string(at / BankbookRecord::size) + ": ";
    std::string owner = record.userName().text();
    std::string other = record.otherName().text();
    const std::uint8_t *raw = record.bytes();
    bool whole = zeroPadded(raw, nameWidth) && zeroPadded(raw + nameWidth, nameWidth) &&
                 std::all_of(raw + unusedOffset, raw + BankbookRecord::size,
                             [](std::uint8_t b) { return b == 0; }) &&
                 record.date().isValid();
    if (!whole || known.count(owner) == 0 || kinds.count(record.type()) == 0) {
      faults_.push_back(where + "not a whole record of a known caller (owner \"" + owner +
                        "\", type " + std::to_string(record.type()) + ")");
      continue;
    }
    bool transfer = record.type() == bankbookTransferTime;
    if (transfer != !other.empty() || (transfer && known.count(other) == 0)) {
      faults_.push_back(where + "other party \"" + other + "\" does not fit type " +
                        std::to_string(record.type()));
      continue;
    }
    Movements &mine = movements_[owner];
    ++mine.records;
    std::uint16_t amount = record.amount();
    switch (record.type()) {
    case bankbookDepositTime:
      mine.deposited += amount;
      break;
    case bankbookWithdrawTime:
      mine.withdrawn += amount;
      break;
    case bankbookLendTime:
      mine.lent += amount;
      mine.debt += loanDebt(amount, interest);
      break;
    case bankbookRepayTime:
      mine.repaid += amount;
      break;
    case bankbookTransferTime:
      mine.sent += amount;
      movements_[other].received += amount;
      break;
    default:
      break;
    }
  }
}

void BankAudit::readUsers(const std::string &userPath, const std::string &extensionPath,
                          Accounts accounts) {
  std::vector<std::uint8_t> users = readFile(userPath);
  std::vector<std::uint8_t> extensions = readFile(extensionPath);
  std::size_t count = users.size() / BbsUser::recordSize;
  if (users.size() % BbsUser::recordSize != 0)
    faults_.push_back("the user file ends in a partial record");
  if (extensions.size() != count * ExtensionMirror::extensionSize)
    faults_.push_back("UsersTx.Bbs holds " + std::to_string(extensions.size()) + " bytes for " +
                      std::to_string(count) + " users");
  for (std::size_t i = 0; i < count; ++i) {
    BbsUser user;
    std::copy_n(users.data() + i * BbsUser::recordSize, BbsUser::recordSize, user.data());
    std::size_t at = i * ExtensionMirror::extensionSize;
    bool hasExtension = at + ExtensionMirror::extensionSize <= extensions.size();
    if (hasExtension && accounts == Accounts::bankFieldsFromExtension) {
      if (!ExtensionMirror::belongsTo(extensions.data() + at, user))
        faults_.push_back("UsersTx.Bbs record " + std::to_string(i) + " is not " + user.name() +
                          "'s");
      ExtensionMirror::bankFromExtension(extensions.data() + at, user);
    }
    AccountView account(user.data());
    accounts_[user.name()] = Account{account.timeBalance(), account.timeBorrowed()};
    if (!hasExtension)
      continue;
    std::vector<std::uint8_t> extension(extensions.begin() + static_cast<long>(at),
                                        extensions.begin() +
                                            static_cast<long>(at + ExtensionMirror::extensionSize));
    std::vector<std::uint8_t> expected = extension;
    ExtensionMirror::toExtension(user, expected.data());
    if (expected != extension)
      faults_.push_back("UsersTx.Bbs record " + std::to_string(i) + " (" + user.name() +
                        ") is out of step with the user file");
  }
}
