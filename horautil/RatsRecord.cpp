#include "horautil/RatsRecord.h"

#include <cstring>

namespace {

std::uint16_t load16(const std::uint8_t *p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::int32_t load32(const std::uint8_t *p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

void store16(std::uint8_t *p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

void store32(std::uint8_t *p, std::int32_t value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

constexpr int longestName = RatsRecord::nameWidth - 1;

} // namespace

void RatsRecord::makeNameText() {
  std::uint8_t *name = bytes_ + nameOffset;
  int length = name[0];
  if (length > longestName) {
    length = longestName;
  }
  std::memmove(name, name + 1, static_cast<std::size_t>(length));
  name[length] = 0;
}

std::int32_t RatsRecord::timeBalance() const {
  return load32(bytes_ + timeBalanceOffset);
}
std::int32_t RatsRecord::kbyteBalance() const {
  return load32(bytes_ + kbyteBalanceOffset);
}
std::uint16_t RatsRecord::year() const {
  return load16(bytes_ + yearOffset);
}
std::uint16_t RatsRecord::month() const {
  return load16(bytes_ + monthOffset);
}
std::uint16_t RatsRecord::day() const {
  return load16(bytes_ + dayOffset);
}

void RatsRecord::clear() {
  std::memset(bytes_, 0, sizeof bytes_);
}

void RatsRecord::setName(const char *name) {
  std::size_t length = std::strlen(name);
  if (length > static_cast<std::size_t>(longestName)) {
    length = static_cast<std::size_t>(longestName);
  }
  std::memset(bytes_ + nameOffset, 0, nameWidth);
  bytes_[nameOffset] = static_cast<std::uint8_t>(length);
  std::memcpy(bytes_ + nameOffset + 1, name, length);
}

void RatsRecord::setTimeBalance(std::int32_t minutes) {
  store32(bytes_ + timeBalanceOffset, minutes);
}

void RatsRecord::setKbyteBalance(std::int32_t kbytes) {
  store32(bytes_ + kbyteBalanceOffset, kbytes);
}

void RatsRecord::setDate(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
  store16(bytes_ + dayOffset, day);
  store16(bytes_ + monthOffset, month);
  store16(bytes_ + yearOffset, year);
}
