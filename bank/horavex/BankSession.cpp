/*
 * Gives the bank's screens their view of the caller and the host. Most answers are read afresh
 * from the host's current-user record and configuration, so a change made through account() shows
 * in the next call; what the session holds itself is mainly the home path and the rules. loadRules
 * has to run before bankbookEnabled, which reads them. Transaction records go through writeRecord
 * for the caller or writeBankbook for any user, and other users' accounts through the
 * readUserRecord and writeUserRecord pair.
 */
#include "bank/horavex/BankSession.h"

#include <cstring>

#include "bank/Bankbook.h"
#include "bank/DateOrder.h"
#include "bank/HomeDirectory.h"
#include "common/BankbookRecord.h"
#include "common/DosPath.h"
#include "common/HostConfig.h"
#include "common/HostUserRecord.h"
#include "common/LevelTable.h"
#include "common/PendingWrites.h"
#include "frame/HostData.h"
#include "frame/HostServices.h"

namespace {

// The terminal option the bank sets for its full-screen display.
constexpr std::uint32_t fullScreenFlag = 0x8;

// Works as a view of the host's record: markFullScreen and adjustKbytesLeft change a local
// HostUserRecord and rely on the change landing there.
HostUserRecord caller() {
  return hostUser();
}

} // namespace

BankSession::BankSession(const char *programPath) : home_(homeDirectory(programPath)) {}

void BankSession::loadRules() {
  rules = loadBankRules(home_.text(), callerLevel());
}

AccountFields BankSession::account() const {
  return AccountFields(hostUserRecord());
}

String BankSession::callerName() const {
  return caller().name();
}

std::uint16_t BankSession::callerLevel() const {
  return caller().securityLevel();
}

bool BankSession::callerHasGraphics() const {
  return caller().hasGraphics();
}

void BankSession::markFullScreen() {
  HostUserRecord record = caller();
  // The OR keeps the caller's other terminal options as they are.
  record.setTerminalFlags(record.terminalFlags() | fullScreenFlag);
}

bool BankSession::callerIsSysop() const {
  const std::uint8_t *config = hostConfigRecord();
  if (config == nullptr)
    return false;
  // An empty sysop name matches nobody; without that test a caller with an empty name would count
  // as the sysop.
  std::string sysop = ConfigLayout::sysopName.get(config);
  return !sysop.empty() && callerName() == sysop.c_str();
}

Date BankSession::today() const {
  return hostToday();
}

// Leaves the last-used date alone, so it has to run before touchLastUsed: once the date is
// today's, the counters of an earlier day would no longer be cleared. Any difference counts, so 3
// May against 4 May clears them, and so does the same day of another year.
void BankSession::dailyReset() {
  AccountFields fields = account();
  Date lastUsed = fields.lastUsedDate();
  Date now = today();
  if (lastUsed.day != now.day || lastUsed.month != now.month || lastUsed.year != now.year)
    fields.clearTodayCounters();
}

void BankSession::touchLastUsed() {
  account().setLastUsedDate(today());
}

bool BankSession::bankbookEnabled() const {
  return !(rules.hideSysop && callerIsSysop());
}

void BankSession::writeRecord(std::uint16_t amount, std::uint16_t type, const char *otherName) {
  if (bankbookEnabled())
    writeBankbook(callerName().text(), otherName, amount, type);
}

std::string BankSession::pendingFile() const {
  const char *base = hostBaseDirectory();
  // The empty result makes stagesRecords() false.
  if (base == nullptr || base[0] == 0)
    return "";
  return DosPath::toLinux(PendingWrites::dosPath(base).c_str());
}

bool BankSession::stagesRecords() const {
  return !pendingFile().empty();
}

void BankSession::writeBankbook(const char *userName, const char *otherName, std::uint16_t amount,
                                std::uint16_t type) {
  // A session start changes no account: it goes in at once, so the viewer shows it at once.
  if (type == bankbookSessionStart ||
      !stageBankbookRecord(home_.text(), pendingFile(), userName, otherName, amount, type))
    writeBankbookRecord(home_.text(), userName, otherName, amount, type);
}

std::int32_t BankSession::kbytesLeftToday() const {
  // The :: picks the free function; inside the class the plain name would find this member
  // instead.
  return ::kbytesLeftToday(caller(), hostLevelTable());
}

void BankSession::adjustKbytesLeft(std::int32_t delta) {
  HostUserRecord record = caller();
  adjustKbytes(delta, record);
}

bool BankSession::readUserRecord(std::int32_t recordNumber, std::uint8_t *buffer) const {
  // The caller's own account is changed in memory, so that record is the one to copy.
  if (recordNumber == hostUserNumber()) {
    std::memcpy(buffer, hostUserRecord(), HostUserRecord::size);
    return true;
  }
  return HostReadUser(buffer, recordNumber) != 0;
}

// The number only chooses the way. HostWriteUser gets nothing but the buffer, so pass the one
// readUserRecord filled for the same number.
bool BankSession::writeUserRecord(std::int32_t recordNumber, const std::uint8_t *buffer) const {
  if (recordNumber == hostUserNumber()) {
    std::memcpy(hostUserRecord(), buffer, HostUserRecord::size);
    return true;
  }
  return HostWriteUser(buffer) != 0;
}

// A snapshot: take a new one after time or kbytes have been adjusted.
LiveAllowance BankSession::live() const {
  LiveAllowance allowance;
  allowance.timeLeft = HostTimeLeft();
  allowance.maxTimeLeft = HostMaxTimeLeft();
  allowance.kbytesLeft = kbytesLeftToday();
  return allowance;
}

std::int32_t BankSession::callerNumber() const {
  return hostUserNumber();
}

String BankSession::userFileDirectory() const {
  const std::uint8_t *config = hostConfigRecord();
  if (config != nullptr) {
    String directory = ConfigLayout::text(config, ConfigLayout::systemDirectory);
    if (!directory.isEmpty())
      return directory;
  }
  return String(hostSystemDirectory());
}

String BankSession::dateInCallerOrder(const Date &date) const {
  return dateInOrder(date, caller().dateOrder());
}

const char *BankSession::callerDateTemplate() const {
  return dateOrderTemplate(caller().dateOrder());
}
