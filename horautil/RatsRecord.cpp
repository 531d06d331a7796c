/*
 * Reads and writes the fields of one record inside its raw buffer, through little-endian helpers
 * so the host's byte order does not matter. The name takes two forms in the same 36 bytes: setName
 * stores a length byte and characters, and makeNameText turns them into the text that name()
 * returns. It must run once for each stored name, because a second run would take the first
 * character as a length.
 */
#include "horautil/RatsRecord.h"

#include <cstring>

#include "common/LittleEndian.h"

namespace {

constexpr int longestName = RatsRecord::nameWidth - 1;

} // namespace

void RatsRecord::makeNameText() {
  std::uint8_t *name = bytes_ + nameOffset;
  int length = name[0];
  if (length > longestName) {
    length = longestName;
  }
  // The two ranges overlap, so memcpy would not do. With length 35 the NUL lands on byte 35, the
  // last of the field.
  std::memmove(name, name + 1, static_cast<std::size_t>(length));
  name[length] = 0;
}

std::int32_t RatsRecord::timeBalance() const {
  return LittleEndian::loadInt32(bytes_ + timeBalanceOffset);
}
std::int32_t RatsRecord::kbyteBalance() const {
  return LittleEndian::loadInt32(bytes_ + kbyteBalanceOffset);
}
std::uint16_t RatsRecord::year() const {
  return LittleEndian::loadUInt16(bytes_ + yearOffset);
}
std::uint16_t RatsRecord::month() const {
  return LittleEndian::loadUInt16(bytes_ + monthOffset);
}
std::uint16_t RatsRecord::day() const {
  return LittleEndian::loadUInt16(bytes_ + dayOffset);
}

void RatsRecord::clear() {
  std::memset(bytes_, 0, sizeof bytes_);
}

void RatsRecord::setName(const char *name) {
  std::size_t length = std::strlen(name);
  if (length > static_cast<std::size_t>(longestName)) {
    length = static_cast<std::size_t>(longestName);
  }
  // Clearing the field first leaves nothing of a longer earlier name behind.
  std::memset(bytes_ + nameOffset, 0, nameWidth);
  bytes_[nameOffset] = static_cast<std::uint8_t>(length);
  std::memcpy(bytes_ + nameOffset + 1, name, length);
}

void RatsRecord::setTimeBalance(std::int32_t minutes) {
  LittleEndian::storeInt32(bytes_ + timeBalanceOffset, minutes);
}

void RatsRecord::setKbyteBalance(std::int32_t kbytes) {
  LittleEndian::storeInt32(bytes_ + kbyteBalanceOffset, kbytes);
}

void RatsRecord::setDate(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
  LittleEndian::storeUInt16(bytes_ + dayOffset, day);
  LittleEndian::storeUInt16(bytes_ + monthOffset, month);
  LittleEndian::storeUInt16(bytes_ + yearOffset, year);
}
