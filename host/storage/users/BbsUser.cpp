#include "host/storage/users/BbsUser.h"

#include "host/storage/users/RecordBytes.h"

using namespace RecordBytes;

BbsUser::BbsUser() {
  clear();
}

void BbsUser::clear() {
  bytes_.fill(0);
}

std::string BbsUser::name() const {
  return record().name().text();
}

void BbsUser::setName(const std::string &name) {
  record().setName(name.c_str());
}

std::uint16_t BbsUser::level() const {
  return record().securityLevel();
}

void BbsUser::setLevel(std::uint16_t level) {
  record().setSecurityLevel(level);
}

std::uint32_t BbsUser::terminalFlags() const {
  return record().terminalFlags();
}

void BbsUser::setTerminalFlags(std::uint32_t flags) {
  record().setTerminalFlags(flags);
}

std::int32_t BbsUser::kbytesToday() const {
  return record().kbytesToday();
}

void BbsUser::setKbytesToday(std::int32_t kbytes) {
  record().setKbytesToday(kbytes);
}

std::string BbsUser::passwordHash() const {
  return getText(&bytes_[passwordHashOffset], passwordHashWidth);
}

void BbsUser::setPasswordHash(const std::string &hash) {
  putText(&bytes_[passwordHashOffset], passwordHashWidth, hash);
}

std::uint32_t BbsUser::calls() const {
  return get32(&bytes_[callsOffset]);
}

void BbsUser::setCalls(std::uint32_t calls) {
  put32(&bytes_[callsOffset], calls);
}

Date BbsUser::firstCallDate() const {
  return Date::load(&bytes_[firstCallDateOffset]);
}

void BbsUser::setFirstCallDate(const Date &date) {
  date.store(&bytes_[firstCallDateOffset]);
}

Date BbsUser::lastCallDate() const {
  return Date::load(&bytes_[lastCallDateOffset]);
}

void BbsUser::setLastCallDate(const Date &date) {
  date.store(&bytes_[lastCallDateOffset]);
}

int BbsUser::lastCallHour() const {
  return bytes_[lastCallHourOffset];
}

int BbsUser::lastCallMinute() const {
  return bytes_[lastCallMinuteOffset];
}

void BbsUser::setLastCallTime(int hour, int minute) {
  bytes_[lastCallHourOffset] = static_cast<std::uint8_t>(hour);
  bytes_[lastCallMinuteOffset] = static_cast<std::uint8_t>(minute);
}

std::uint16_t BbsUser::minutesToday() const {
  return get16(&bytes_[minutesTodayOffset]);
}

void BbsUser::setMinutesToday(std::uint16_t minutes) {
  put16(&bytes_[minutesTodayOffset], minutes);
}

bool BbsUser::isDeleted() const {
  return (get16(&bytes_[hostFlagsOffset]) & flagDeleted) != 0;
}

void BbsUser::setDeleted(bool deleted) {
  std::uint16_t flags = get16(&bytes_[hostFlagsOffset]);
  flags = deleted ? flags | flagDeleted : flags & ~flagDeleted;
  put16(&bytes_[hostFlagsOffset], flags);
}

std::string BbsUser::location() const {
  return getText(&bytes_[locationOffset], locationWidth);
}

void BbsUser::setLocation(const std::string &location) {
  putText(&bytes_[locationOffset], locationWidth, location);
}

AccessFlags BbsUser::accessFlags() const {
  return AccessFlags::load(&bytes_[accessFlagsOffset]);
}

void BbsUser::setAccessFlags(const AccessFlags &flags) {
  flags.store(&bytes_[accessFlagsOffset]);
}
