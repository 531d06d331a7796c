#pragma once

#include <cstdint>

#include "common/HostUserRecord.h"

// LevelTable: a view over the host's access-level limits, rows of 28 bytes
// lent by the host. Only two fields of a row are read here:
//
// | offset | width | field                                          |
// |--------|-------|------------------------------------------------|
// | 0      | 2     | security level, unsigned                       |
// | 4      | 2     | daily download limit in kbytes (read as signed) |
class LevelTable {
public:
  static constexpr int rowSize = 28;
  static constexpr int levelOffset = 0;
  static constexpr int dailyKbytesOffset = 4;

  LevelTable() = default;
  LevelTable(const std::uint8_t *rows, int count) : rows_(rows), count_(rows ? count : 0) {}

  int count() const { return count_; }
  std::uint16_t level(int index) const;
  std::int16_t dailyKbytes(int index) const;

  // The row that applies to a security level: the last row with exactly
  // this level, else the first row with the highest level below it; -1 when
  // every row lies above the level (or the table is empty).
  int levelEntry(std::uint16_t level) const;

private:
  const std::uint8_t *rows_ = nullptr;
  int count_ = 0;
};

// The daily download limit of the user's level row minus the kbytes the
// user downloaded today; negative when the caller is over the limit. A
// level below every row has no allowance: its limit counts as 0.
std::int32_t kbytesLeftToday(const HostUserRecord &user, const LevelTable &table);

// Subtracts delta from the kbytes downloaded today: a positive delta gives
// the caller more download room for today, a negative one takes it away.
void adjustKbytes(std::int32_t delta, HostUserRecord &user);
