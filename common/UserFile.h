#pragma once

#include <cstdint>

#include "common/AccessFlags.h"
#include "common/AreaSet.h"
#include "common/Date.h"
#include "common/RecordFile.h"
#include "common/String.h"

// UserFile: the host's user extension file UsersTx.Bbs, records of 711 bytes;
// record n belongs to user number n of the host's user base (the same
// numbering as the user index and HostReadUser). The object holds one
// record; the named fields are those the library knows, every other byte is
// carried unchanged from read to write.
//
// | offset | width  | field                                               |
// |--------|--------|-----------------------------------------------------|
// | 0      | 36     | user name, zero-terminated                          |
// | 129    | 3      | Date 0                                              |
// | 132    | 3      | Date 1                                              |
// | 137    | 8 x 2  | the time bank's account counters, unsigned 16-bit   |
// | 153    | 3      | account Date 0 (bank payback dates and last use)    |
// | 156    | 3      | account Date 1                                      |
// | 159    | 3      | account Date 2                                      |
// | 164    | 4      | AccessFlags 0                                       |
// | 168    | 4      | AccessFlags 1                                       |
// | 176    | 125    | AreaSet (all areas set in a new object)             |
class UserFile : public RecordFile {
public:
  static constexpr int size = 711;
  static constexpr int nameOffset = 0;
  static constexpr int nameWidth = 36;
  static constexpr int dateOffsets[2] = {129, 132};
  static constexpr int countersOffset = 137;
  static constexpr int counterCount = 8;
  static constexpr int accountDateOffsets[3] = {153, 156, 159};
  static constexpr int accessFlagsOffsets[2] = {164, 168};
  static constexpr int areaSetOffset = 176;
  static constexpr const char *defaultFileName = "UsersTx.Bbs";

  explicit UserFile(const char *directory, const char *fileName = defaultFileName);

  // Fills the record with zeros.
  void clear();
  void copyFrom(const UserFile &other);
  // Whether the name field is not empty.
  bool isUsed() const { return bytes_[nameOffset] != 0; }

  String userName() const;
  // Cut to 35 characters; the rest of the field becomes zeros.
  void setUserName(const char *name);
  // index 0 or 1.
  Date date(int index) const;
  void setDate(int index, const Date &date);
  // index 0 to 7.
  std::uint16_t counter(int index) const;
  void setCounter(int index, std::uint16_t value);
  // index 0 to 2.
  Date accountDate(int index) const;
  void setAccountDate(int index, const Date &date);
  // index 0 or 1.
  AccessFlags accessFlags(int index) const;
  void setAccessFlags(int index, const AccessFlags &flags);
  AreaSet areaSet() const { return AreaSet::load(bytes_ + areaSetOffset); }
  void setAreaSet(const AreaSet &areas) { areas.store(bytes_ + areaSetOffset); }

  std::uint8_t *bytes() { return bytes_; }
  const std::uint8_t *bytes() const { return bytes_; }

  std::uint16_t recordSize() const override { return size; }
  bool readRecord() override { return readRecordBytes(bytes_); }
  bool writeRecord() override { return writeRecordBytes(bytes_); }

private:
  std::uint8_t bytes_[size];
};
