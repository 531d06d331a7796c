#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Date.h"
#include "common/Time.h"

// FileFinder: lists the directory entries that match a DOS wildcard pattern
// ("C:\Tx\Qwk_Work\*.*") and an attribute mask, one at a time, through a DOS
// search block.
//
// Search block (43 bytes):
//
// | offset | width | field                                   |
// |--------|-------|-----------------------------------------|
// | 0      | 21    | reserved, zero                          |
// | 21     | 1     | attributes of the entry                 |
// | 22     | 2     | DOS packed time of the last change      |
// | 24     | 2     | DOS packed date of the last change      |
// | 26     | 4     | file size                               |
// | 30     | 13    | 8.3 name, upper case, zero-terminated   |
//
// Linux names. Only entries whose names fit the 8.3 form (1 to 8 characters,
// optionally a dot and 1 to 3 more, DOS-valid characters only, no leading
// dot) are listed, in upper case: a DOS program could neither hold nor open
// any other name, and every listed name opens again through the DOS path
// layer. Matching follows DosPath::matchesPattern ("*.*" is everything).
// The entries "." and ".." are not listed. The entries are taken when
// findFirst runs and given in name order.
//
// Attributes. Directories carry 0x10, regular files 0x20 (archive) and
// 0x01 when the owner may not write them. Normal files always match;
// directories only when the mask holds 0x10. Linux has no hidden, system or
// volume-label entries, so a mask of 0x08 alone finds nothing.
class FileFinder {
public:
  enum Attribute : std::uint8_t {
    attributeReadOnly = 0x01,
    attributeHidden = 0x02,
    attributeSystem = 0x04,
    attributeVolume = 0x08,
    attributeDirectory = 0x10,
    attributeArchive = 0x20,
  };
  static constexpr int blockSize = 43;
  static constexpr int attributeOffset = 21;
  static constexpr int timeOffset = 22;
  static constexpr int dateOffset = 24;
  static constexpr int sizeOffset = 26;
  static constexpr int nameOffset = 30;
  static constexpr int nameWidth = 13;

  FileFinder();
  explicit FileFinder(const char *pattern, std::uint8_t attributes = 0);
  ~FileFinder();
  FileFinder(const FileFinder &) = delete;
  FileFinder &operator=(const FileFinder &) = delete;

  // The first matching entry; false when there is none (lastError() then
  // tells dosNoMoreFiles, dosPathNotFound or dosInvalidDrive).
  bool findFirst(const char *pattern, std::uint8_t attributes = 0);
  bool findNext();
  bool found() const { return found_ != 0; }
  int lastError() const { return lastError_; }

  const char *fileName() const;
  std::uint32_t fileSize() const;
  std::uint8_t attributes() const;
  Date fileDate() const;
  Time fileTime() const;
  const std::uint8_t *block() const { return block_; }

  // DOS packed date and time of seconds since 1970 in local time, limited
  // to 1980 to 2107.
  static void packDateTime(std::int64_t secondsSince1970, std::uint16_t &date, std::uint16_t &time);
  // Whether a Linux name fits the 8.3 form.
  static bool isShortName(const std::string &name);

private:
  struct Entry {
    std::string name;
    std::uint8_t attributes;
    std::uint32_t size;
    std::int64_t modified;
  };
  void fill(const Entry &entry);

  std::uint8_t *block_;
  std::int16_t found_ = 0;
  int lastError_ = 0;
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
};
