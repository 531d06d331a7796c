/*
 * Packs area membership into bits, eight areas to a byte. The single-area calls check the number
 * with valid before indexing, so one out of range touches no byte.
 */
#include "common/AreaSet.h"

#include <cstring>

namespace {

bool valid(int n) {
  return n >= 1 && n <= AreaSet::areaCount;
}

} // namespace

bool AreaSet::test(int n) const {
  // Area 10, for example, is byte 9 / 8 = 1 and bit 9 % 8 = 1, mask 0x02.
  return valid(n) && (bytes_[(n - 1) / 8] & (1 << ((n - 1) % 8))) != 0;
}

bool AreaSet::set(int n) {
  if (!valid(n))
    return false;
  bytes_[(n - 1) / 8] |= static_cast<std::uint8_t>(1 << ((n - 1) % 8));
  return true;
}

bool AreaSet::reset(int n) {
  if (!valid(n))
    return false;
  bytes_[(n - 1) / 8] &= static_cast<std::uint8_t>(~(1 << ((n - 1) % 8)));
  return true;
}

bool AreaSet::toggle(int n) {
  if (!valid(n))
    return false;
  bytes_[(n - 1) / 8] ^= static_cast<std::uint8_t>(1 << ((n - 1) % 8));
  return test(n);
}

void AreaSet::setAll() {
  // 125 bytes hold exactly 1000 bits, so no spare bits get set.
  std::memset(bytes_, 0xFF, size);
}

void AreaSet::clearAll() {
  std::memset(bytes_, 0, size);
}

AreaSet AreaSet::load(const std::uint8_t *bytes) {
  AreaSet set;
  std::memcpy(set.bytes_, bytes, size);
  return set;
}

void AreaSet::store(std::uint8_t *bytes) const {
  std::memcpy(bytes, bytes_, size);
}
