#include "bank/AccountFields.h"

#include "common/LittleEndian.h"

namespace {

constexpr AccountOffsets userRecordOffsets{0x384, 0x394, 0x3A3, 0x3A6, 1331};
constexpr AccountOffsets extensionRecordOffsets{0x89, 0x9F, 0x99, 0x9C, 711};

} // namespace

const AccountOffsets &AccountOffsets::of(AccountLayout layout) {
  return layout == AccountLayout::userRecord ? userRecordOffsets : extensionRecordOffsets;
}

AccountView::AccountView(const std::uint8_t *record, AccountLayout layout)
    : record_(record), layout_(layout), offsets_(AccountOffsets::of(layout)) {}

std::uint16_t AccountView::counter(AccountCounter which) const {
  return LittleEndian::loadUInt16(record_ + offsets_.firstCounter + 2 * static_cast<int>(which));
}

Date AccountView::lastUsedDate() const {
  return Date::load(record_ + offsets_.lastUsedDate);
}

Date AccountView::timePaybackDate() const {
  return Date::load(record_ + offsets_.timePaybackDate);
}

Date AccountView::kbytePaybackDate() const {
  return Date::load(record_ + offsets_.kbytePaybackDate);
}

AccountFields::AccountFields(std::uint8_t *record, AccountLayout layout)
    : AccountView(record, layout) {}

void AccountFields::setCounter(AccountCounter which, std::uint16_t value) {
  LittleEndian::storeUInt16(record() + offsets_.firstCounter + 2 * static_cast<int>(which), value);
}

void AccountFields::setLastUsedDate(const Date &date) {
  date.store(record() + offsets_.lastUsedDate);
}

void AccountFields::setTimePaybackDate(const Date &date) {
  date.store(record() + offsets_.timePaybackDate);
}

void AccountFields::setKbytePaybackDate(const Date &date) {
  date.store(record() + offsets_.kbytePaybackDate);
}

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
