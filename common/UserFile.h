#pragma once

#include <cstdint>

#include "common/AccessFlags.h"
#include "common/AreaSet.h"
#include "common/Date.h"
#include "common/RecordField.h"
#include "common/RecordFile.h"
#include "common/String.h"

// The record of the host's user extension file UsersTx.Bbs, 711 bytes: record n belongs to user
// number n of the host's user base (the same numbering as the user index and HostReadUser).
// Every other byte is carried unchanged from read to write.
//
// | offset | width  | field                                                         |
// |--------|--------|---------------------------------------------------------------|
// | 0      | 36     | name: user name, zero-terminated                              |
// | 129    | 3      | dates[0] (Date)                                               |
// | 132    | 3      | dates[1] (Date)                                               |
// | 137    | 8 x 2  | accountCounters: the time bank's counters, unsigned 16-bit    |
// | 153    | 3      | timePaybackDate (Date), the time bank's                       |
// | 156    | 3      | kbytePaybackDate (Date), the time bank's                      |
// | 159    | 3      | lastUsedDate (Date): the user's last use of the time bank     |
// | 164    | 4      | accessFlags[0] (AccessFlags)                                  |
// | 168    | 4      | accessFlags[1] (AccessFlags)                                  |
// | 176    | 125    | areaSet (AreaSet; all areas set in a new UserFile)            |
namespace ExtensionLayout {

constexpr int size = 711;

inline constexpr RecordField::Text name{0, 36};
inline constexpr RecordField::Bytes dates[2] = {{129, 3}, {132, 3}};
inline constexpr RecordField::UInt16Array accountCounters{137, 8};
inline constexpr RecordField::Bytes timePaybackDate{153, 3};
inline constexpr RecordField::Bytes kbytePaybackDate{156, 3};
inline constexpr RecordField::Bytes lastUsedDate{159, 3};
inline constexpr RecordField::UInt32 accessFlags[2] = {{164}, {168}};
inline constexpr RecordField::Bytes areaSet{176, AreaSet::size};

static_assert(RecordField::fitsDisjoint(size, {name.span(), dates[0].span(), dates[1].span(),
                                               accountCounters.span(), timePaybackDate.span(),
                                               kbytePaybackDate.span(), lastUsedDate.span(),
                                               accessFlags[0].span(), accessFlags[1].span(),
                                               areaSet.span()}),
              "the extension record's fields lie apart inside its 711 bytes");

} // namespace ExtensionLayout

// UserFile: the file UsersTx.Bbs; the object holds one record (ExtensionLayout; clear() and
// copyFrom() from HeldRecordFile) and names the fields the library knows.
class UserFile : public HeldRecordFile<ExtensionLayout::size> {
public:
  static constexpr int counterCount = ExtensionLayout::accountCounters.count;
  static constexpr const char *defaultFileName = "UsersTx.Bbs";

  explicit UserFile(const char *directory, const char *fileName = defaultFileName);

  // Whether the name field is not empty.
  bool isUsed() const { return ExtensionLayout::name.length(bytes_) != 0; }

  String userName() const;
  // Cut to 35 characters; the rest of the field becomes zeros.
  void setUserName(const char *name);
  // index 0 or 1.
  Date date(int index) const;
  void setDate(int index, const Date &date);
  // index 0 to 7.
  std::uint16_t counter(int index) const;
  void setCounter(int index, std::uint16_t value);
  // index 0 to 2: the time and kbyte payback dates, the date of the last use.
  Date accountDate(int index) const;
  void setAccountDate(int index, const Date &date);
  // index 0 or 1.
  AccessFlags accessFlags(int index) const;
  void setAccessFlags(int index, const AccessFlags &flags);
  AreaSet areaSet() const { return AreaSet::load(ExtensionLayout::areaSet.in(bytes_)); }
  void setAreaSet(const AreaSet &areas) { areas.store(ExtensionLayout::areaSet.in(bytes_)); }
};
