#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/LevelTable.h"

// The host's access-level table, file Levels.Tvx: rows of 28 bytes
// (LevelRowLayout, common/LevelTable.h), lent to the plug-ins as they lie in
// the file (host data block +0x10, count +0x14).
//
// The host picks a caller's row as the plug-ins do: the last row of exactly
// the caller's level, else the first row of the highest level below it.
class LevelFile {
public:
  static constexpr int rowSize = LevelRowLayout::size;
  static constexpr int nameWidth = LevelRowLayout::name.width;

  struct Row {
    std::uint16_t level = 0;
    std::uint16_t minutesPerDay = 0;
    std::int16_t kbytesPerDay = 0;
    std::uint16_t minutesPerCall = 0;
    std::string name;
  };

  // The rows as file bytes, and back. Bytes after the last whole row are
  // ignored.
  static std::vector<std::uint8_t> toBytes(const std::vector<Row> &rows);
  static std::vector<Row> fromBytes(const std::uint8_t *bytes, size_t size);

  // Reads the file at a Linux path; false when there is none.
  static bool load(const std::string &path, std::vector<Row> &rows);

  // Index of the row that applies to level, or -1 when the level is below
  // every row.
  static int rowFor(const std::vector<Row> &rows, std::uint16_t level);
};
