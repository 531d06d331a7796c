#pragma once

#include <cstdint>

#include "common/String.h"

// AccessFlags: 32 flags named by the letters "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456".
// Flag k (1 to 32) is bit 32 - k of the 32-bit value, so "A" is the most
// significant bit and "6" the least significant. Stored as a little-endian
// 32-bit number.
class AccessFlags {
public:
  static constexpr const char *letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456";

  AccessFlags() = default;
  explicit AccessFlags(std::uint32_t value) : value_(value) {}

  std::uint32_t value() const { return value_; }
  void clear() { value_ = 0; }
  // Exactly the flags whose letters occur in text (ignoring case; other
  // characters are ignored).
  void fromText(const char *text);
  // k from 1 to 32; any other k: false and no change.
  bool test(int k) const;
  bool set(int k);
  bool reset(int k);
  void add(const AccessFlags &other) { value_ |= other.value_; }
  void add(const char *text);
  void remove(const AccessFlags &other) { value_ &= ~other.value_; }
  void remove(const char *text);
  // 32 characters: the flag's letter where it is set, "-" where it is not.
  String toText() const;

  bool operator==(const AccessFlags &other) const { return value_ == other.value_; }

  static AccessFlags load(const std::uint8_t *bytes);
  void store(std::uint8_t *bytes) const;

private:
  std::uint32_t value_ = 0;
};
