/*
 * Converts flags between letter text, numbers 1 to 32 and one 32-bit mask. The text forms of
 * replace, add and remove share flagsOf, so they accept the same letters, while the single-flag
 * calls check their range before bitOf shifts.
 */
#include "common/AccessFlags.h"

#include <cctype>

#include "common/LittleEndian.h"

namespace {

// The flag number (1 to 32) of a letter, or 0.
int flagOf(char c) {
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int k = 1; k <= 32; ++k)
    if (AccessFlags::letters[k - 1] == upper)
      return k;
  return 0;
}

// Needs k from 1 to 32, because a shift by 32 or more is undefined. k = 1 gives 0x80000000 and k =
// 32 gives 1.
std::uint32_t bitOf(int k) {
  return std::uint32_t(1) << (32 - k);
}

std::uint32_t flagsOf(const char *text) {
  std::uint32_t value = 0;
  // Null text yields 0 like empty text, so fromText then clears every flag, while add and remove
  // change nothing.
  for (; text != nullptr && *text != 0; ++text)
    if (int k = flagOf(*text))
      value |= bitOf(k);
  return value;
}

} // namespace

void AccessFlags::fromText(const char *text) {
  value_ = flagsOf(text);
}

bool AccessFlags::test(int k) const {
  return k >= 1 && k <= 32 && (value_ & bitOf(k)) != 0;
}

bool AccessFlags::set(int k) {
  if (k < 1 || k > 32)
    return false;
  value_ |= bitOf(k);
  return true;
}

bool AccessFlags::reset(int k) {
  if (k < 1 || k > 32)
    return false;
  value_ &= ~bitOf(k);
  return true;
}

void AccessFlags::add(const char *text) {
  value_ |= flagsOf(text);
}

void AccessFlags::remove(const char *text) {
  value_ &= ~flagsOf(text);
}

String AccessFlags::toText() const {
  char text[33];
  for (int k = 1; k <= 32; ++k)
    text[k - 1] = test(k) ? letters[k - 1] : '-';
  text[32] = 0;
  return String(text);
}

AccessFlags AccessFlags::load(const std::uint8_t *bytes) {
  return AccessFlags(LittleEndian::loadUInt32(bytes));
}

void AccessFlags::store(std::uint8_t *bytes) const {
  LittleEndian::storeUInt32(bytes, value_);
}
