/*
 * Reads and writes the bank account fields inside a record owned by the caller. The layout given
 * at construction picks one of two constant offset tables, and the getters and setters then go
 * through that table, so the same calls work on either record. Setters change the caller's bytes
 * at once; storing the record afterwards is the caller's task.
 */
#include "bank/AccountFields.h"

#include "common/HostUserRecord.h"
#include "common/UserFile.h"

namespace {

// The values are positional and the three dates share one type, so swapped entries would still
// compile; keep the order of AccountOffsets.
constexpr AccountOffsets userRecordOffsets{UserLayout::accountCounters, UserLayout::lastUsedDate,
                                           UserLayout::timePaybackDate,
                                           UserLayout::kbytePaybackDate, UserLayout::size};
constexpr AccountOffsets extensionRecordOffsets{
    ExtensionLayout::accountCounters, ExtensionLayout::lastUsedDate,
    ExtensionLayout::timePaybackDate, ExtensionLayout::kbytePaybackDate, ExtensionLayout::size};
// AccountCounter values index these arrays directly and clearCounters runs up to
// accountCounterCount, so both layouts must hold that many.
static_assert(UserLayout::accountCounters.count == accountCounterCount &&
              ExtensionLayout::accountCounters.count == accountCounterCount);

} // namespace

const AccountOffsets &AccountOffsets::of(AccountLayout layout) {
  return layout == AccountLayout::userRecord ? userRecordOffsets : extensionRecordOffsets;
}

AccountView::AccountView(const std::uint8_t *record, AccountLayout layout)
    : record_(record), layout_(layout), offsets_(AccountOffsets::of(layout)) {}

std::uint16_t AccountView::counter(AccountCounter which) const {
  return offsets_.counters.get(record_, static_cast<int>(which));
}

Date AccountView::lastUsedDate() const {
  return Date::load(offsets_.lastUsedDate.in(record_));
}

Date AccountView::timePaybackDate() const {
  return Date::load(offsets_.timePaybackDate.in(record_));
}

Date AccountView::kbytePaybackDate() const {
  return Date::load(offsets_.kbytePaybackDate.in(record_));
}

// The base keeps the pointer as const and record() casts that away, which is sound because this
// constructor accepts only a writable record.
AccountFields::AccountFields(std::uint8_t *record, AccountLayout layout)
    : AccountView(record, layout) {}

void AccountFields::setCounter(AccountCounter which, std::uint16_t value) {
  offsets_.counters.set(record(), static_cast<int>(which), value);
}

void AccountFields::setLastUsedDate(const Date &date) {
  date.store(offsets_.lastUsedDate.in(record()));
}

void AccountFields::setTimePaybackDate(const Date &date) {
  date.store(offsets_.timePaybackDate.in(record()));
}

void AccountFields::setKbytePaybackDate(const Date &date) {
  date.store(offsets_.kbytePaybackDate.in(record()));
}

// lastUsedDate does not move here; the caller sets it to the day the zeroed counters now stand
// for.
void AccountFields::clearTodayCounters() {
  setTimeWithdrawnToday(0);
  setKbytesWithdrawnToday(0);
  setTimeDepositedToday(0);
  setKbytesDepositedToday(0);
}

void AccountFields::clearCounters() {
  for (int i = 0; i < accountCounterCount; ++i)
    setCounter(static_cast<AccountCounter>(i), 0);
}
