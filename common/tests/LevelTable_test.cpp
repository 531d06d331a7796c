#include "common/LevelTable.h"

#include <gtest/gtest.h>
#include <vector>

#include "common/HostUserRecord.h"

namespace {

// Level rows of 28 bytes with a level and a daily kbyte limit; the other
// bytes hold a pattern that must not matter.
std::vector<std::uint8_t> levelRows(const std::vector<std::pair<int, int>> &rows) {
  std::vector<std::uint8_t> bytes(rows.size() * 28, 0xA5);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::uint8_t *row = &bytes[i * 28];
    row[0] = static_cast<std::uint8_t>(rows[i].first);
    row[1] = static_cast<std::uint8_t>(rows[i].first >> 8);
    row[4] = static_cast<std::uint8_t>(rows[i].second);
    row[5] = static_cast<std::uint8_t>(rows[i].second >> 8);
  }
  return bytes;
}

TEST(LevelTable, EntryForALevel) {
  std::vector<std::uint8_t> rows =
      levelRows({{10, 100}, {20, 200}, {20, 250}, {5, 50}, {100, 1000}, {40000, 9}, {20, 260}});
  LevelTable table(rows.data(), 7);
  struct Case {
    int level;
    int entry;
  } cases[] = {
      {20, 6},                                   // the last row with exactly this level
      {15, 0},                                   // else the highest level below
      {50, 1},                                   // ... its first row
      {10, 0},    {5, 3},  {100, 4}, {40000, 5}, // levels compare unsigned
      {65535, 5}, {3, -1},                       // below every row
      {0, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.entry, table.levelEntry(static_cast<std::uint16_t>(c.level))) << c.level;
  EXPECT_EQ(-1, LevelTable().levelEntry(10));
  EXPECT_EQ(-1, LevelTable(nullptr, 5).levelEntry(10));
}

TEST(LevelTable, KbytesLeftToday) {
  std::vector<std::uint8_t> rows = levelRows({{10, 100}, {20, 0xFFFF}, {30, 32767}});
  LevelTable table(rows.data(), 3);
  std::vector<std::uint8_t> bytes(HostUserRecord::size, 0);
  HostUserRecord user(bytes.data());
  struct Case {
    int level;
    std::int32_t today;
    std::int32_t left;
  } cases[] = {
      {10, 30, 70},    {15, 130, -30}, // over the limit
      {20, 0, -1},                     // the limit is read as signed 16-bit
      {30, -5, 32772}, {5, 12, -12},   // below every row: no allowance
  };
  for (const Case &c : cases) {
    user.setSecurityLevel(static_cast<std::uint16_t>(c.level));
    user.setKbytesToday(c.today);
    EXPECT_EQ(c.left, kbytesLeftToday(user, table)) << c.level << " " << c.today;
  }
}

TEST(LevelTable, AdjustKbytesMovesTodaysDownloads) {
  std::vector<std::uint8_t> rows = levelRows({{10, 100}});
  LevelTable table(rows.data(), 1);
  std::vector<std::uint8_t> bytes(HostUserRecord::size, 0);
  HostUserRecord user(bytes.data());
  user.setSecurityLevel(10);
  user.setKbytesToday(40);
  adjustKbytes(30, user);
  EXPECT_EQ(10, user.kbytesToday());
  EXPECT_EQ(90, kbytesLeftToday(user, table));
  adjustKbytes(-100, user);
  EXPECT_EQ(110, user.kbytesToday());
  EXPECT_EQ(-10, kbytesLeftToday(user, table));
}

} // namespace
