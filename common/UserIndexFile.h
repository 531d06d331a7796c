#pragma once

#include <cstdint>

#include "common/RecordField.h"
#include "common/RecordFile.h"

// A record of the host's user index UsersIdx.Bbs, 8 bytes; record n is user
// number n. Bytes 4 to 7 are not read by this system and are carried
// unchanged.
//
// | offset | width | field                        |
// |--------|-------|------------------------------|
// | 0      | 4     | nameCrc of the user's name    |
// | 4      | 4     | (the host's)                 |
namespace IndexLayout {

constexpr int size = 8;

inline constexpr RecordField::UInt32 nameCrc{0};

static_assert(RecordField::fitsDisjoint(size, {nameCrc.span()}),
              "the index record's field lies inside its 8 bytes");

} // namespace IndexLayout

// UserIndexFile: the file UsersIdx.Bbs; the object holds one record (clear() and copyFrom() from
// HeldRecordFile).
class UserIndexFile : public HeldRecordFile<IndexLayout::size> {
public:
  static constexpr const char *defaultFileName = "UsersIdx.Bbs";

  explicit UserIndexFile(const char *directory, const char *fileName = defaultFileName);

  std::uint32_t nameCrc() const;
  void setNameCrc(std::uint32_t crc);

  // The record number of a user name: the first index record that holds its
  // nameCrc, or -1 (also when the index cannot be read). Opens and closes
  // the file itself; the object's record is left at the match.
  std::int32_t findUser(const char *name);
};
