#pragma once

#include <cstdint>

#include "common/HostUserRecord.h"
#include "common/RecordField.h"

// One row of the host's access-level limits table, 28 bytes. The host keeps
// the rows in its file Levels.Tvx and lends them to the plug-ins as they lie
// there; the library reads the level and the daily download limit.
//
// | offset | width | field                                                  |
// |--------|-------|--------------------------------------------------------|
// | 0      | 2     | level: security level, unsigned                        |
// | 2      | 2     | minutesPerDay: minutes on line per day, unsigned       |
// | 4      | 2     | kbytesPerDay: kbytes of downloads per day, signed      |
// | 6      | 2     | minutesPerCall, unsigned; 0: only the daily limit      |
// | 8      | 20    | name of the level, zero-terminated (for the sysop)     |
namespace LevelRowLayout {

constexpr int size = 28;

inline constexpr RecordField::UInt16 level{0};
inline constexpr RecordField::UInt16 minutesPerDay{2};
inline constexpr RecordField::Int16 kbytesPerDay{4};
inline constexpr RecordField::UInt16 minutesPerCall{6};
inline constexpr RecordField::Text name{8, 20};

static_assert(RecordField::fitsDisjoint(size,
                                        {level.span(), minutesPerDay.span(), kbytesPerDay.span(),
                                         minutesPerCall.span(), name.span()}),
              "a level row's fields lie apart inside its 28 bytes");

} // namespace LevelRowLayout

// LevelTable: a view over the rows lent by the host.
class LevelTable {
public:
  static constexpr int rowSize = LevelRowLayout::size;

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
