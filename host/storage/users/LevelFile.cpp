#include "host/storage/users/LevelFile.h"

#include "common/LevelTable.h"
#include "common/System.h"
#include "host/core/HostFiles.h"
#include "host/storage/users/RecordBytes.h"

using namespace RecordBytes;

std::vector<std::uint8_t> LevelFile::toBytes(const std::vector<Row> &rows) {
  std::vector<std::uint8_t> bytes(rows.size() * rowSize, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::uint8_t *row = &bytes[i * rowSize];
    put16(row + levelOffset, rows[i].level);
    put16(row + minutesPerDayOffset, rows[i].minutesPerDay);
    put16(row + kbytesPerDayOffset, static_cast<std::uint16_t>(rows[i].kbytesPerDay));
    put16(row + minutesPerCallOffset, rows[i].minutesPerCall);
    putText(row + nameOffset, nameWidth, rows[i].name);
  }
  return bytes;
}

std::vector<LevelFile::Row> LevelFile::fromBytes(const std::uint8_t *bytes, size_t size) {
  std::vector<Row> rows;
  for (size_t at = 0; at + rowSize <= size; at += rowSize) {
    const std::uint8_t *row = bytes + at;
    Row entry;
    entry.level = get16(row + levelOffset);
    entry.minutesPerDay = get16(row + minutesPerDayOffset);
    entry.kbytesPerDay = static_cast<std::int16_t>(get16(row + kbytesPerDayOffset));
    entry.minutesPerCall = get16(row + minutesPerCallOffset);
    entry.name = getText(row + nameOffset, nameWidth);
    rows.push_back(entry);
  }
  return rows;
}

bool LevelFile::load(const std::string &path, std::vector<Row> &rows) {
  System::FileStatus status;
  if (System::status(path, status) < 0 || !status.isRegular)
    return false;
  std::vector<std::uint8_t> bytes = HostFiles::readLevelRows(path);
  rows = fromBytes(bytes.data(), bytes.size());
  return true;
}

int LevelFile::rowFor(const std::vector<Row> &rows, std::uint16_t level) {
  std::vector<std::uint8_t> bytes = toBytes(rows);
  return LevelTable(bytes.data(), static_cast<int>(rows.size())).levelEntry(level);
}
