#pragma once

#include <cstdint>

#include "common/AccessFlags.h"
#include "common/RecordFile.h"
#include "common/String.h"
#include "common/Time.h"

// HostConfig: the host's configuration file Config.Tvx, one record of 2000
// bytes. The named fields are those the system reads; every other byte is
// carried unchanged from load to save. Text fields are zero-terminated; the
// widths below are the room this library gives them when it writes one.
//
// | offset | width | field                                           |
// |--------|-------|-------------------------------------------------|
// | 81     | 36    | name of the system operator                     |
// | 239    | 61    | directory of the user files (system directory)  |
// | 426    | 4     | AccessFlags 0                                   |
// | 456    | 4     | AccessFlags 1                                   |
// | 462    | 4     | AccessFlags 2                                   |
// | 470    | 3     | Time 0                                          |
// | 473    | 3     | Time 1                                          |
// | 1206   | 3     | Time 2                                          |
// | 1209   | 3     | Time 3                                          |
// | 1354   | 61    | name of the BBS                                 |
// | 1550   | 36    | location of the BBS                             |
// | 1586   | 26    | telephone number of the BBS                     |
// | 1612   | 9     | QWK packet identifier                           |
//
// Plug-ins get the same record in memory from the host; copyFrom() puts it
// into a HostConfig to use the same accessors.
class HostConfig : public RecordFile {
public:
  static constexpr int size = 2000;
  static constexpr int sysopNameOffset = 81;
  static constexpr int sysopNameWidth = 36;
  static constexpr int systemDirectoryOffset = 239;
  static constexpr int systemDirectoryWidth = 61;
  static constexpr int accessFlagsOffsets[3] = {426, 456, 462};
  static constexpr int timeOffsets[4] = {470, 473, 1206, 1209};
  static constexpr int bbsNameOffset = 1354;
  static constexpr int bbsNameWidth = 61;
  static constexpr int locationOffset = 1550;
  static constexpr int locationWidth = 36;
  static constexpr int phoneOffset = 1586;
  static constexpr int phoneWidth = 26;
  static constexpr int qwkIdOffset = 1612;
  static constexpr int qwkIdWidth = 9;
  static constexpr const char *defaultFileName = "Config.Tvx";

  // All bytes zero.
  explicit HostConfig(const char *directory, const char *fileName = defaultFileName);

  // Reads record 0 (mode 0x0000, 4096-byte buffer); true when the whole
  // record was read. A missing or short file gives false.
  bool load();
  // Writes the record as a new file (mode 0x0004).
  bool save();

  String sysopName() const { return text(sysopNameOffset, sysopNameWidth); }
  void setSysopName(const char *name) { setText(sysopNameOffset, sysopNameWidth, name); }
  String systemDirectory() const { return text(systemDirectoryOffset, systemDirectoryWidth); }
  void setSystemDirectory(const char *path) {
    setText(systemDirectoryOffset, systemDirectoryWidth, path);
  }
  String bbsName() const { return text(bbsNameOffset, bbsNameWidth); }
  void setBbsName(const char *name) { setText(bbsNameOffset, bbsNameWidth, name); }
  String location() const { return text(locationOffset, locationWidth); }
  void setLocation(const char *location) { setText(locationOffset, locationWidth, location); }
  String phone() const { return text(phoneOffset, phoneWidth); }
  void setPhone(const char *phone) { setText(phoneOffset, phoneWidth, phone); }
  String qwkId() const { return text(qwkIdOffset, qwkIdWidth); }
  void setQwkId(const char *id) { setText(qwkIdOffset, qwkIdWidth, id); }

  // index 0 to 2 and 0 to 3; the system does not interpret them.
  AccessFlags accessFlags(int index) const;
  void setAccessFlags(int index, const AccessFlags &flags);
  Time time(int index) const;
  void setTime(int index, const Time &time);

  std::uint8_t *bytes() { return bytes_; }
  const std::uint8_t *bytes() const { return bytes_; }
  void copyFrom(const std::uint8_t *record);

  std::uint16_t recordSize() const override { return size; }
  bool readRecord() override { return readRecordBytes(bytes_); }
  bool writeRecord() override { return writeRecordBytes(bytes_); }

private:
  String text(int offset, int width) const;
  void setText(int offset, int width, const char *text);

  std::uint8_t bytes_[size];
};
