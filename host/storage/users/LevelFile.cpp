/*
 * Converts the level table between rows in memory and packed file bytes, and looks up the row for
 * a level. The lookup packs the rows again and hands them to LevelTable, so the choice of row is
 * made there and not repeated here.
 */
#include "host/storage/users/LevelFile.h"

#include "common/LevelTable.h"
#include "common/LittleEndian.h"
#include "common/System.h"
#include "host/core/HostFiles.h"

using namespace LevelRowLayout;

std::vector<std::uint8_t> LevelFile::toBytes(const std::vector<Row> &rows) {
  std::vector<std::uint8_t> bytes(rows.size() * rowSize, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::uint8_t *row = &bytes[i * rowSize];
    level.set(row, rows[i].level);
    minutesPerDay.set(row, rows[i].minutesPerDay);
    kbytesPerDay.set(row, rows[i].kbytesPerDay);
    minutesPerCall.set(row, rows[i].minutesPerCall);
    name.set(row, rows[i].name.c_str());
  }
  return bytes;
}

std::vector<LevelFile::Row> LevelFile::fromBytes(const std::uint8_t *bytes, size_t size) {
  std::vector<Row> rows;
  // With 28-byte rows, 60 bytes give rows at 0 and 28; the last 4 bytes are left out.
  for (size_t at = 0; at + rowSize <= size; at += rowSize) {
    const std::uint8_t *row = bytes + at;
    Row entry;
    entry.level = level.get(row);
    entry.minutesPerDay = minutesPerDay.get(row);
    entry.kbytesPerDay = kbytesPerDay.get(row);
    entry.minutesPerCall = minutesPerCall.get(row);
    entry.name = name.get(row);
    rows.push_back(entry);
  }
  return rows;
}

// When this returns false, rows keeps its old content; otherwise it is replaced, not added to.
bool LevelFile::load(const std::string &path, std::vector<Row> &rows) {
  System::FileStatus status;
  if (System::status(path, status) < 0 || !status.isRegular)
    return false;
  std::vector<std::uint8_t> bytes = HostFiles::readLevelRows(path);
  rows = fromBytes(bytes.data(), bytes.size());
  return true;
}

// Packing keeps the order, so the index found also counts in rows.
int LevelFile::rowFor(const std::vector<Row> &rows, std::uint16_t level) {
  std::vector<std::uint8_t> bytes = toBytes(rows);
  return LevelTable(bytes.data(), static_cast<int>(rows.size())).levelEntry(level);
}
