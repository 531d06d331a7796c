/*
 * Finds the row for a user's security level and works out the download room left today from it.
 * Rows are read in place from the lent bytes, and the accessors do not check the index, so callers
 * pass 0 to count() - 1.
 */
#include "common/LevelTable.h"

std::uint16_t LevelTable::level(int index) const {
  return LevelRowLayout::level.get(rows_ + index * rowSize);
}

std::int16_t LevelTable::dailyKbytes(int index) const {
  return LevelRowLayout::kbytesPerDay.get(rows_ + index * rowSize);
}

// With levels 10, 50, 50, 100, level 50 gives row 2, level 70 row 1, and level 5 gives -1.
int LevelTable::levelEntry(std::uint16_t wanted) const {
  int exact = -1;
  int below = -1;
  for (int i = 0; i < count_; ++i) {
    std::uint16_t rowLevel = level(i);
    if (rowLevel == wanted)
      exact = i;
    else if (rowLevel < wanted && (below < 0 || rowLevel > level(below)))
      below = i;
  }
  return exact >= 0 ? exact : below;
}

std::int32_t kbytesLeftToday(const HostUserRecord &user, const LevelTable &table) {
  int entry = table.levelEntry(user.securityLevel());
  std::int32_t limit = entry >= 0 ? table.dailyKbytes(entry) : 0;
  // Unsigned subtraction wraps where signed overflow would be undefined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(limit) -
                                   static_cast<std::uint32_t>(user.kbytesToday()));
}

void adjustKbytes(std::int32_t delta, HostUserRecord &user) {
  user.setKbytesToday(static_cast<std::int32_t>(static_cast<std::uint32_t>(user.kbytesToday()) -
                                                static_cast<std::uint32_t>(delta)));
}
