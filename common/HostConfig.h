#pragma once

#include <cstdint>

#include "common/AccessFlags.h"
#include "common/RecordField.h"
#include "common/RecordFile.h"
#include "common/String.h"
#include "common/Time.h"

// The host's configuration record Config.Tvx, one record of 2000 bytes. The named fields are
// those the system reads; every other byte is carried unchanged from load to save. Plug-ins get
// the same record in memory from the host and read it through these fields as well.
//
// Texts are zero-terminated and read up to the zero or the end of the field; a text is stored
// cut to width - 1 characters with the rest of the field zero. The widths are the fields' room
// in the record; for the location, the telephone number and the packet id that is all the bytes
// up to the next field.
//
// | offset | width | field                                           |
// |--------|-------|-------------------------------------------------|
// | 81     | 36    | sysopName: name of the system operator          |
// | 239    | 61    | systemDirectory: directory of the user files    |
// | 426    | 4     | accessFlags[0] (AccessFlags)                    |
// | 456    | 4     | accessFlags[1] (AccessFlags)                    |
// | 462    | 4     | accessFlags[2] (AccessFlags)                    |
// | 470    | 3     | times[0] (Time)                                 |
// | 473    | 3     | times[1] (Time)                                 |
// | 1206   | 3     | times[2] (Time)                                 |
// | 1209   | 3     | times[3] (Time)                                 |
// | 1354   | 61    | bbsName: name of the BBS                        |
// | 1550   | 36    | location: location of the BBS                   |
// | 1586   | 26    | phone: telephone number of the BBS              |
// | 1612   | 9     | qwkId: QWK packet identifier                    |
namespace ConfigLayout {

constexpr int size = 2000;

inline constexpr RecordField::Text sysopName{81, 36};
inline constexpr RecordField::Text systemDirectory{239, 61};
inline constexpr RecordField::Bytes accessFlags[3] = {{426, 4}, {456, 4}, {462, 4}};
inline constexpr RecordField::Bytes times[4] = {{470, 3}, {473, 3}, {1206, 3}, {1209, 3}};
inline constexpr RecordField::Text bbsName{1354, 61};
inline constexpr RecordField::Text location{1550, 36};
inline constexpr RecordField::Text phone{1586, 26};
inline constexpr RecordField::Text qwkId{1612, 9};

static_assert(RecordField::fitsDisjoint(size,
                                        {sysopName.span(), systemDirectory.span(),
                                         accessFlags[0].span(), accessFlags[1].span(),
                                         accessFlags[2].span(), times[0].span(), times[1].span(),
                                         times[2].span(), times[3].span(), bbsName.span(),
                                         location.span(), phone.span(), qwkId.span()}),
              "the configuration record's fields lie apart inside its 2000 bytes");

// A text field of a configuration record as a String.
inline String text(const std::uint8_t *record, const RecordField::Text &field) {
  return String(field.get(record).c_str());
}

} // namespace ConfigLayout

// HostConfig: the file Config.Tvx; the object holds its record (ConfigLayout). copyFrom() takes
// the host's copy of the record to use the same accessors.
class HostConfig : public HeldRecordFile<ConfigLayout::size> {
public:
  static constexpr const char *defaultFileName = "Config.Tvx";

  // All bytes zero.
  explicit HostConfig(const char *directory, const char *fileName = defaultFileName);

  // Reads record 0 (mode 0x0000, 4096-byte buffer); true when the whole
  // record was read. A missing or short file gives false.
  bool load();
  // Writes the record as a new file (mode 0x0004).
  bool save();

  String sysopName() const { return ConfigLayout::text(bytes_, ConfigLayout::sysopName); }
  void setSysopName(const char *name) { ConfigLayout::sysopName.set(bytes_, name); }
  String systemDirectory() const {
    return ConfigLayout::text(bytes_, ConfigLayout::systemDirectory);
  }
  void setSystemDirectory(const char *path) { ConfigLayout::systemDirectory.set(bytes_, path); }
  String bbsName() const { return ConfigLayout::text(bytes_, ConfigLayout::bbsName); }
  void setBbsName(const char *name) { ConfigLayout::bbsName.set(bytes_, name); }
  String location() const { return ConfigLayout::text(bytes_, ConfigLayout::location); }
  void setLocation(const char *location) { ConfigLayout::location.set(bytes_, location); }
  String phone() const { return ConfigLayout::text(bytes_, ConfigLayout::phone); }
  void setPhone(const char *phone) { ConfigLayout::phone.set(bytes_, phone); }
  String qwkId() const { return ConfigLayout::text(bytes_, ConfigLayout::qwkId); }
  void setQwkId(const char *id) { ConfigLayout::qwkId.set(bytes_, id); }

  // index 0 to 2 and 0 to 3; the system does not interpret them.
  AccessFlags accessFlags(int index) const;
  void setAccessFlags(int index, const AccessFlags &flags);
  Time time(int index) const;
  void setTime(int index, const Time &time);
};
