/*
 * Keeps a bankbook entry as one byte buffer, and the accessors read or write their fields in place
 * through BankbookLayout. No decoded copy exists beside the buffer, so nothing has to be
 * synchronised after a setter.
 */
#include "common/BankbookRecord.h"

#include <cstring>

BankbookRecord::BankbookRecord() {
  clear();
}

BankbookRecord::BankbookRecord(const char *userName, const char *otherName, std::uint16_t amount,
                               std::uint16_t type) {
  // Must come before the setters: it zeroes the whole buffer and would wipe fields already
  // written.
  clear();
  setUserName(userName);
  setOtherName(otherName);
  // Stamps the entry with the current date and time; for another moment, call setDate and setTime
  // after construction.
  setNow();
  setAmount(amount);
  setType(type);
}

void BankbookRecord::clear() {
  std::memset(bytes_, 0, size);
}

String BankbookRecord::userName() const {
  return String(BankbookLayout::userName.get(bytes_).c_str());
}

String BankbookRecord::otherName() const {
  return String(BankbookLayout::otherName.get(bytes_).c_str());
}

void BankbookRecord::setUserName(const char *name) {
  BankbookLayout::userName.set(bytes_, name);
}

void BankbookRecord::setOtherName(const char *name) {
  BankbookLayout::otherName.set(bytes_, name);
}

Date BankbookRecord::date() const {
  return Date::load(BankbookLayout::date.in(bytes_));
}

void BankbookRecord::setDate(const Date &date) {
  date.store(BankbookLayout::date.in(bytes_));
}

Time BankbookRecord::time() const {
  return Time::load(BankbookLayout::time.in(bytes_));
}

void BankbookRecord::setTime(const Time &time) {
  time.store(BankbookLayout::time.in(bytes_));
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
  return BankbookLayout::amount.get(bytes_);
}

// Amounts range from 0 to 65535. A wider integer is reduced modulo 65536 on conversion to the
// parameter, so 70000 would arrive as 4464.
void BankbookRecord::setAmount(std::uint16_t amount) {
  BankbookLayout::amount.set(bytes_, amount);
}

std::uint16_t BankbookRecord::type() const {
  return BankbookLayout::type.get(bytes_);
}

void BankbookRecord::setType(std::uint16_t type) {
  BankbookLayout::type.set(bytes_, type);
}
