#pragma once

#include <cstdint>

// RatsRecord: one 1000-byte record of the RATS time bank's database Rats.Dat
// (record i at byte 1000 * i, no file header). Only these fields are read;
// the other bytes are carried but never interpreted:
//
//   offset  width  field
//        0     36  user name, length-prefixed: a length byte, then the characters
//       36      4  time balance in minutes, 32-bit little-endian
//       40      4  kbyte balance, 32-bit little-endian
//       56      2  year, 16-bit (a full year such as 1994, or 94)
//       58      2  month, 16-bit
//       60      2  day, 16-bit
//
// After a read the name is turned into a NUL-terminated text in place
// (makeNameText): the characters move one byte towards the start and a NUL
// follows them.
class RatsRecord {
public:
  static constexpr int size = 1000;
  static constexpr int nameOffset = 0;
  static constexpr int nameWidth = 36;
  static constexpr int timeBalanceOffset = 36;
  static constexpr int kbyteBalanceOffset = 40;
  static constexpr int yearOffset = 56;
  static constexpr int monthOffset = 58;
  static constexpr int dayOffset = 60;

  std::uint8_t *bytes() { return bytes_; }
  const std::uint8_t *bytes() const { return bytes_; }

  // Turns the length-prefixed name into a NUL-terminated text. A length byte
  // beyond the field (a damaged record) is taken as the longest name that
  // fits, so the balances after the field are never overwritten.
  void makeNameText();
  // The name after makeNameText().
  const char *name() const { return reinterpret_cast<const char *>(bytes_ + nameOffset); }

  std::int32_t timeBalance() const;
  std::int32_t kbyteBalance() const;
  std::uint16_t year() const;
  std::uint16_t month() const;
  std::uint16_t day() const;

  // Writers for building test and benchmark databases. setName stores the
  // length-prefixed form (at most 35 characters).
  void clear();
  void setName(const char *name);
  void setTimeBalance(std::int32_t minutes);
  void setKbyteBalance(std::int32_t kbytes);
  void setDate(std::uint16_t day, std::uint16_t month, std::uint16_t year);

private:
  std::uint8_t bytes_[size] = {};
};
