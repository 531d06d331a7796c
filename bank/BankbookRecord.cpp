/*
 * Keeps one bankbook entry as its raw stored bytes, with accessors that convert at fixed offsets
 * on each call. Because no decoded copy exists, the buffer can be read from or written to the file
 * as it stands, and a setter's change shows in it at once.
 */
#include "bank/BankbookRecord.h"

#include <cstring>

#include "common/LittleEndian.h"

namespace {

String nameField(const std::uint8_t *field) {
  // The extra zeroed byte ends the text even when a name fills all nameWidth bytes and the field
  // has no terminator of its own.
  char text[BankbookRecord::nameWidth + 1] = {};
  std::memcpy(text, field, LittleEndian::textLength(field, BankbookRecord::nameWidth));
  return String(text);
}

} // namespace

BankbookRecord::BankbookRecord() {
  clear();
}

BankbookRecord::BankbookRecord(const char *userName, const char *otherName, std::uint16_t amount,
                               std::uint16_t type) {
  // Has to come first: it zeroes the whole record, so bytes no setter touches reach the file as 0
  // and not as leftover memory.
  clear();
  setUserName(userName);
  setOtherName(otherName);
  // Stamps the moment of construction, so a staged record carries the time it was made, not the
  // time it is appended.
  setNow();
  setAmount(amount);
  setType(type);
}

void BankbookRecord::clear() {
  std::memset(bytes_, 0, size);
}

String BankbookRecord::userName() const {
  return nameField(bytes_ + userNameOffset);
}

String BankbookRecord::otherName() const {
  return nameField(bytes_ + otherNameOffset);
}

void BankbookRecord::setUserName(const char *name) {
  LittleEndian::storeText(bytes_ + userNameOffset, nameWidth, name);
}

void BankbookRecord::setOtherName(const char *name) {
  LittleEndian::storeText(bytes_ + otherNameOffset, nameWidth, name);
}

Date BankbookRecord::date() const {
  return Date::load(bytes_ + dateOffset);
}

void BankbookRecord::setDate(const Date &date) {
  date.store(bytes_ + dateOffset);
}

Time BankbookRecord::time() const {
  return Time::load(bytes_ + timeOffset);
}

void BankbookRecord::setTime(const Time &time) {
  time.store(bytes_ + timeOffset);
}

void BankbookRecord::setNow() {
  Date today;
  today.setToday();
  Time now;
  now.setNow();
  setDate(today);
  setTime(now);
}

std::uint16_t BankbookRecord::amount() const {
  return LittleEndian::loadUInt16(bytes_ + amountOffset);
}

void BankbookRecord::setAmount(std::uint16_t amount) {
  LittleEndian::storeUInt16(bytes_ + amountOffset, amount);
}

std::uint16_t BankbookRecord::type() const {
  return LittleEndian::loadUInt16(bytes_ + typeOffset);
}

void BankbookRecord::setType(std::uint16_t type) {
  LittleEndian::storeUInt16(bytes_ + typeOffset, type);
}
