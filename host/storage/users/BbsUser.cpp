/*
 * Gives typed access to one user record kept as raw bytes: getters decode from bytes_ and setters
 * write straight into it, so there is no second copy to keep in step. Some fields go through
 * record(), a view over the same bytes, and the rest through UserLayout directly. A setter touches
 * only its own fields, so a record filled through data() can be changed and saved without losing
 * its other bytes.
 */
#include "host/storage/users/BbsUser.h"

#include "common/LittleEndian.h"

// A std::array of bytes starts out unset, so it has to be cleared here; operator== compares every
// byte.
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
  return UserLayout::passwordHash.get(bytes_.data());
}

void BbsUser::setPasswordHash(const std::string &hash) {
  UserLayout::passwordHash.set(bytes_.data(), hash.c_str());
}

std::uint32_t BbsUser::calls() const {
  return UserLayout::calls.get(bytes_.data());
}

void BbsUser::setCalls(std::uint32_t calls) {
  UserLayout::calls.set(bytes_.data(), calls);
}

// The date is decoded into a copy, so changing the result leaves the record alone until
// setFirstCallDate() stores it.
Date BbsUser::firstCallDate() const {
  return Date::load(UserLayout::firstCallDate.in(bytes_.data()));
}

void BbsUser::setFirstCallDate(const Date &date) {
  date.store(UserLayout::firstCallDate.in(bytes_.data()));
}

Date BbsUser::lastCallDate() const {
  return Date::load(UserLayout::lastCallDate.in(bytes_.data()));
}

void BbsUser::setLastCallDate(const Date &date) {
  date.store(UserLayout::lastCallDate.in(bytes_.data()));
}

int BbsUser::lastCallHour() const {
  return UserLayout::lastCallHour.get(bytes_.data());
}

int BbsUser::lastCallMinute() const {
  return UserLayout::lastCallMinute.get(bytes_.data());
}

// Hour and minute get one byte each, so the values passed must fit in 0 to 255.
void BbsUser::setLastCallTime(int hour, int minute) {
  UserLayout::lastCallHour.set(bytes_.data(), static_cast<std::uint8_t>(hour));
  UserLayout::lastCallMinute.set(bytes_.data(), static_cast<std::uint8_t>(minute));
}

std::uint16_t BbsUser::minutesToday() const {
  return UserLayout::minutesToday.get(bytes_.data());
}

void BbsUser::setMinutesToday(std::uint16_t minutes) {
  UserLayout::minutesToday.set(bytes_.data(), minutes);
}

bool BbsUser::isDeleted() const {
  return (UserLayout::hostFlags.get(bytes_.data()) & flagDeleted) != 0;
}

void BbsUser::setDeleted(bool deleted) {
  // The flags share one word, so it is read, changed in one bit and written back: clearing the
  // mark turns 0x0005 into 0x0004.
  std::uint16_t flags = UserLayout::hostFlags.get(bytes_.data());
  flags = deleted ? flags | flagDeleted : flags & ~flagDeleted;
  UserLayout::hostFlags.set(bytes_.data(), flags);
}

std::string BbsUser::location() const {
  return UserLayout::location.get(bytes_.data());
}

void BbsUser::setLocation(const std::string &location) {
  UserLayout::location.set(bytes_.data(), location.c_str());
}

AccessFlags BbsUser::accessFlags() const {
  return AccessFlags(UserLayout::accessFlags.get(bytes_.data()));
}

void BbsUser::setAccessFlags(const AccessFlags &flags) {
  UserLayout::accessFlags.set(bytes_.data(), flags.value());
}
