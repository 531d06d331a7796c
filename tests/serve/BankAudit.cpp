/*
 * Adds up a BBS's bankbook caller by caller and compares the user file with its extension file,
 * collecting what does not fit as text instead of stopping. The constructor does all the reading:
 * first the users, which give the accounts and the level of every named user, then the bankbook,
 * which needs those levels to recognise owners and find their prices and interest. A record that
 * fails a check still counts as read but adds nothing to the movements. Balances are not compared
 * with the movements here; that is left to the user of the getters.
 */
#include "BankAudit.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "bank/AccountFields.h"
#include "bank/BankLimits.h"
#include "bank/BankRules.h"
#include "common/BankbookRecord.h"
#include "host/core/BbsFolder.h"
#include "host/core/HostFiles.h"
#include "host/storage/users/BbsUser.h"
#include "host/storage/users/ExtensionMirror.h"

namespace {

// Two name fields of this width lie back to back from offset 0; the bytes from unusedOffset to the
// record's end must be zero.
constexpr std::size_t nameWidth = 36;
constexpr std::size_t unusedOffset = 82;

std::vector<std::uint8_t> readFile(const std::string &path) {
  // A file that cannot be opened gives an empty vector, just as an empty file does.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// True when the text field ends in a NUL and has only zero bytes after it.
bool zeroPadded(const std::uint8_t *field, std::size_t width) {
  const std::uint8_t *end = std::find(field, field + width, 0);
  // A field filled to its last byte has no NUL and fails, as does one with leftovers, such as
  // "Jo", NUL, "x".
  return end != field + width &&
         std::all_of(end, field + width, [](std::uint8_t b) { return b == 0; });
}

// Every kind of record the bank writes.
bool bankWrites(std::uint16_t type) {
  // Types between the two ranges are refused, which also keeps the table lookups in readBankbook
  // within bounds.
  return type <= bankbookExternalLoan ||
         (type >= bankbookDepositTime && type <= bankbookForcedRepayKbytes);
}

bool isTransfer(std::uint16_t type) {
  return type == bankbookTransferTime || type == bankbookTransferKbytes;
}

// A price as the bank charges it: the product kept to 16 bits.
std::uint32_t price(std::uint16_t amount, std::uint16_t each) {
  // For example, 300 at 250 each is 75000, which is kept as 75000 - 65536 = 9464.
  return static_cast<std::uint16_t>(amount * each);
}

} // namespace

BankAudit::BankAudit(const std::string &bbsDirectory, const std::vector<std::string> &names,
                     Accounts accounts) {
  // Indexing creates a zeroed entry, so a caller without records still appears in movements().
  for (const std::string &name : names)
    movements_[name];
  // With levels_ still empty, readBankbook would fault every record as one of an unknown caller.
  readUsers(HostFiles::pathIn(bbsDirectory, BbsFolder::userFile),
            HostFiles::pathIn(bbsDirectory, BbsFolder::extensionFile), accounts);
  readBankbook(HostFiles::pathIn(bbsDirectory, BbsFolder::bankbookFile), bbsDirectory + "/");
}

void BankAudit::readBankbook(const std::string &path, const std::string &homeDirectory) {
  std::vector<std::uint8_t> bytes = readFile(path);
  if (bytes.size() % BankbookRecord::size != 0)
    faults_.push_back("the bankbook ends in a partial record (" + std::to_string(bytes.size()) +
                      " bytes)");
  std::map<std::uint16_t, BankRules> rulesOfLevel;
  // The bound leaves out a partial record at the end, which has been reported above.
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
    std::uint16_t type = record.type();
    if (!whole || levels_.count(owner) == 0 || !bankWrites(type)) {
      faults_.push_back(where + "not a whole record of a known caller (owner \"" + owner +
                        "\", type " + std::to_string(type) + ")");
      continue;
    }
    bool transfer = isTransfer(type);
    // A transfer must name a known other party, and any other type must leave that name empty.
    if (transfer != !other.empty() || (transfer && levels_.count(other) == 0)) {
      faults_.push_back(where + "other party \"" + other + "\" does not fit type " +
                        std::to_string(type));
      continue;
    }
    // Interest and prices are those of the owner's level in the bank's profile.
    std::uint16_t level = levels_.at(owner);
    auto cached = rulesOfLevel.find(level);
    if (cached == rulesOfLevel.end())
      cached = rulesOfLevel.emplace(level, loadBankRules(homeDirectory.c_str(), level)).first;
    const BankRules &rules = cached->second;
    // This reference stays valid when movements_[other] inserts an entry below, because std::map
    // does not move its elements.
    Movements &mine = movements_[owner];
    ++mine.records;
    std::uint16_t amount = record.amount();
    if (type < bankbookDepositTime) {
      // A session start, or what the external support file put in, took out or lent.
      std::uint32_t Movements::*const external[] = {&Movements::sessions, &Movements::externalIn,
                                                    &Movements::externalOut,
                                                    &Movements::externalLoan};
      // The type itself is the index, so the table must keep the order of the type values. A
      // session start counts as 1, whatever its amount.
      mine.*external[type] += type == bankbookSessionStart ? 1 : amount;
      continue;
    }
    // The bank's operations come in pairs from type 10 on: the even type for minutes, the odd
    // one for kbytes.
    std::uint32_t Flow::*const operation[] = {&Flow::deposited, &Flow::withdrawn, &Flow::sent,
                                              &Flow::bought,    &Flow::lent,      &Flow::repaid,
                                              &Flow::forced};
    bool kbytes = type % 2 == 1;
    Flow &flow = kbytes ? mine.kbytes : mine.time;
    // Type 15, for example, is odd and so kbytes, and (15 - 10) / 2 = 2 picks sent.
    flow.*operation[(type - bankbookDepositTime) / 2] += amount;
    // The receiver gets the amount in the same unit, while a purchase is paid in the opposite one:
    // 10 minutes at a cost of 5 add 10 to time.bought and 50 to kbytes.paid.
    if (transfer)
      (kbytes ? movements_[other].kbytes : movements_[other].time).received += amount;
    else if (type == bankbookBuyTime || type == bankbookBuyKbytes)
      (kbytes ? mine.time : mine.kbytes).paid +=
          price(amount, kbytes ? rules.costPerKByte : rules.costPerMinute);
    else if (type == bankbookLendTime || type == bankbookLendKbytes)
      flow.debt += loanDebt(amount, kbytes ? rules.kbyteIntrest : rules.timeIntrest);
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
    // This comes before the account is read below, so that the balances and debts are those of the
    // extension. A record of someone else is reported but still used.
    if (hasExtension && accounts == Accounts::bankFieldsFromExtension) {
      if (!ExtensionMirror::belongsTo(extensions.data() + at, user))
        faults_.push_back("UsersTx.Bbs record " + std::to_string(i) + " is not " + user.name() +
                          "'s");
      ExtensionMirror::bankFromExtension(extensions.data() + at, user);
    }
    AccountView account(user.data());
    accounts_[user.name()] = Account{account.timeBalance(), account.timeBorrowed(),
                                     account.kbyteBalance(), account.kbytesBorrowed()};
    // A nameless user gets no level, so a bankbook record with an empty owner is refused.
    if (!user.name().empty())
      levels_[user.name()] = user.level();
    if (!hasExtension)
      continue;
    std::vector<std::uint8_t> extension(extensions.begin() + static_cast<long>(at),
                                        extensions.begin() +
                                            static_cast<long>(at + ExtensionMirror::extensionSize));
    // Starting from a copy means that only bytes toExtension changes can differ; the rest of the
    // record is not judged.
    std::vector<std::uint8_t> expected = extension;
    ExtensionMirror::toExtension(user, expected.data());
    if (expected != extension)
      faults_.push_back("UsersTx.Bbs record " + std::to_string(i) + " (" + user.name() +
                        ") is out of step with the user file");
  }
}
