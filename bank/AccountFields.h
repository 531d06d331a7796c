#pragma once
// The time bank account. The bank keeps no account file of its own: every caller's account is a
// group of fields inside the host's user record (1331 bytes, lent by the host or read with
// HostReadUser) and, at other offsets, inside the user's UsersTx.Bbs record (711 bytes), which the
// account lists read and the maintenance utility rewrites. Both layouts are declared with their
// records: UserLayout (common/HostUserRecord.h) and ExtensionLayout (common/UserFile.h).
//
//   counters, in their stored order:
//   timeBalance            minutes in the account
//   kbyteBalance           kbytes in the account
//   timeWithdrawnToday     minutes taken out today
//   kbytesWithdrawnToday   kbytes taken out today
//   timeDepositedToday     minutes put in today
//   kbytesDepositedToday   kbytes put in today
//   timeBorrowed           minutes owed, interest included
//   kbytesBorrowed         kbytes owed, interest included
//   dates:
//   lastUsedDate           host date of the last use of the bank
//   timePaybackDate        repay timeBorrowed by then; 0 0 0 = none
//   kbytePaybackDate       the same for kbytesBorrowed
//
// Counters are unsigned 16-bit little-endian; dates are the three Date bytes (day, month,
// year - 1900). The four today counters are valid for lastUsedDate only.
#include <cstdint>

#include "common/Date.h"
#include "common/RecordField.h"

enum class AccountLayout {
  userRecord,     // the host's 1331-byte user record
  extensionRecord // the 711-byte record of UsersTx.Bbs
};

// The eight counters in their stored order.
enum class AccountCounter : int {
  timeBalance = 0,
  kbyteBalance = 1,
  timeWithdrawnToday = 2,
  kbytesWithdrawnToday = 3,
  timeDepositedToday = 4,
  kbytesDepositedToday = 5,
  timeBorrowed = 6,
  kbytesBorrowed = 7,
};

// The account's fields inside one record layout.
struct AccountOffsets {
  RecordField::UInt16Array counters; // the eight counters together, 16 bytes
  RecordField::Bytes lastUsedDate;
  RecordField::Bytes timePaybackDate;
  RecordField::Bytes kbytePaybackDate;
  int recordSize; // size of the whole record the fields live in

  static const AccountOffsets &of(AccountLayout layout);
};

constexpr int accountCounterCount = 8;
constexpr int accountCounterBytes = 2 * accountCounterCount;

// Read access to the account fields of a record. The record is not owned and must stay valid.
class AccountView {
public:
  explicit AccountView(const std::uint8_t *record,
                       AccountLayout layout = AccountLayout::userRecord);

  std::uint16_t counter(AccountCounter which) const;
  std::uint16_t timeBalance() const { return counter(AccountCounter::timeBalance); }
  std::uint16_t kbyteBalance() const { return counter(AccountCounter::kbyteBalance); }
  std::uint16_t timeWithdrawnToday() const { return counter(AccountCounter::timeWithdrawnToday); }
  std::uint16_t kbytesWithdrawnToday() const {
    return counter(AccountCounter::kbytesWithdrawnToday);
  }
  std::uint16_t timeDepositedToday() const { return counter(AccountCounter::timeDepositedToday); }
  std::uint16_t kbytesDepositedToday() const {
    return counter(AccountCounter::kbytesDepositedToday);
  }
  std::uint16_t timeBorrowed() const { return counter(AccountCounter::timeBorrowed); }
  std::uint16_t kbytesBorrowed() const { return counter(AccountCounter::kbytesBorrowed); }

  Date lastUsedDate() const;
  Date timePaybackDate() const;
  Date kbytePaybackDate() const;

  const std::uint8_t *record() const { return record_; }
  AccountLayout layout() const { return layout_; }

protected:
  const std::uint8_t *record_;
  AccountLayout layout_;
  const AccountOffsets &offsets_;
};

// Read and write access to the account fields of a record, changed in place.
class AccountFields : public AccountView {
public:
  explicit AccountFields(std::uint8_t *record, AccountLayout layout = AccountLayout::userRecord);

  void setCounter(AccountCounter which, std::uint16_t value);
  void setTimeBalance(std::uint16_t value) { setCounter(AccountCounter::timeBalance, value); }
  void setKbyteBalance(std::uint16_t value) { setCounter(AccountCounter::kbyteBalance, value); }
  void setTimeWithdrawnToday(std::uint16_t value) {
    setCounter(AccountCounter::timeWithdrawnToday, value);
  }
  void setKbytesWithdrawnToday(std::uint16_t value) {
    setCounter(AccountCounter::kbytesWithdrawnToday, value);
  }
  void setTimeDepositedToday(std::uint16_t value) {
    setCounter(AccountCounter::timeDepositedToday, value);
  }
  void setKbytesDepositedToday(std::uint16_t value) {
    setCounter(AccountCounter::kbytesDepositedToday, value);
  }
  void setTimeBorrowed(std::uint16_t value) { setCounter(AccountCounter::timeBorrowed, value); }
  void setKbytesBorrowed(std::uint16_t value) { setCounter(AccountCounter::kbytesBorrowed, value); }

  void setLastUsedDate(const Date &date);
  void setTimePaybackDate(const Date &date);
  void setKbytePaybackDate(const Date &date);

  // The four today counters (withdrawn and deposited, time and kbytes) to 0: the daily reset.
  void clearTodayCounters();
  // All eight counters to 0; the dates stay.
  void clearCounters();

  std::uint8_t *record() const { return const_cast<std::uint8_t *>(record_); }
};
