#pragma once

#include <cstdint>

#include "common/AreaSet.h"
#include "common/RecordField.h"
#include "common/String.h"

// The host's record of a user, 1331 bytes, as the host lends it (the current caller's through the
// host data block, any user's through HostReadUser and HostWriteUser) and keeps it in its user
// file. Every field anybody reads is declared here once; all other bytes are carried unchanged.
//
// | offset | width | field                                                          |
// |--------|-------|----------------------------------------------------------------|
// | 0x04   | 36    | name: user name, zero-terminated                               |
// | 0x60   | 2     | securityLevel, unsigned                                        |
// | 0x225  | 1     | dateOrder: 0 MM/DD/YY, 1 YY/MM/DD, 2 DD/MM/YY                  |
// | 0x226  | 1     | protocolKey: key of the user's transfer protocol               |
// | 0x260  | 4     | terminalFlags (graphicsFlags: ANSI or AVATAR)                  |
// | 0x2E3  | 125   | areaSet: QWK area selection (AreaSet)                          |
// | 0x374  | 4     | kbytesToday: kbytes downloaded today, signed                   |
// |        |       | the time bank's account (bank/AccountFields.h):                |
// | 0x384  | 8 x 2 | accountCounters, unsigned 16-bit each                          |
// | 0x394  | 3     | lastUsedDate (Date)                                            |
// | 0x3A3  | 3     | timePaybackDate (Date)                                         |
// | 0x3A6  | 3     | kbytePaybackDate (Date)                                        |
// |        |       | the QWK door's settings (qwk/DoorSettings.h):                  |
// | 0x39D  | 2     | maximumMessages, unsigned                                      |
// | 0x39F  | 2     | packetLimit, unsigned                                          |
// | 0x3A1  | 1     | archiver: 1-based row of the door's archiver table             |
// | 0x3A2  | 1     | doorOptions: bit 0 QWKE                                        |
// |        |       | the host's own fields (host/bbs/BbsUser.h):                    |
// | 0x3B0  | 128   | passwordHash: crypt(3) text, zero-terminated                   |
// | 0x430  | 4     | calls: number of log-ons                                       |
// | 0x434  | 3     | firstCallDate (Date)                                           |
// | 0x437  | 3     | lastCallDate (Date)                                            |
// | 0x43A  | 1     | lastCallHour                                                   |
// | 0x43B  | 1     | lastCallMinute                                                 |
// | 0x43C  | 2     | minutesToday: minutes on line on lastCallDate                  |
// | 0x43E  | 2     | hostFlags: bit 0 the record is deleted                         |
// | 0x440  | 36    | location: where the caller lives, zero-terminated              |
// | 0x464  | 4     | accessFlags: the caller's 32 AccessFlags (HostCheckAccess)     |
namespace UserLayout {

constexpr int size = 1331;

inline constexpr RecordField::Text name{0x04, 36};
inline constexpr RecordField::UInt16 securityLevel{0x60};
inline constexpr RecordField::Byte dateOrder{0x225};
inline constexpr RecordField::Byte protocolKey{0x226};
inline constexpr RecordField::UInt32 terminalFlags{0x260};
inline constexpr RecordField::Bytes areaSet{0x2E3, AreaSet::size};
inline constexpr RecordField::Int32 kbytesToday{0x374};

inline constexpr RecordField::UInt16Array accountCounters{0x384, 8};
inline constexpr RecordField::Bytes lastUsedDate{0x394, 3};
inline constexpr RecordField::Bytes timePaybackDate{0x3A3, 3};
inline constexpr RecordField::Bytes kbytePaybackDate{0x3A6, 3};

inline constexpr RecordField::UInt16 maximumMessages{0x39D};
inline constexpr RecordField::UInt16 packetLimit{0x39F};
inline constexpr RecordField::Byte archiver{0x3A1};
inline constexpr RecordField::Byte doorOptions{0x3A2};

inline constexpr RecordField::Text passwordHash{0x3B0, 128};
inline constexpr RecordField::UInt32 calls{0x430};
inline constexpr RecordField::Bytes firstCallDate{0x434, 3};
inline constexpr RecordField::Bytes lastCallDate{0x437, 3};
inline constexpr RecordField::Byte lastCallHour{0x43A};
inline constexpr RecordField::Byte lastCallMinute{0x43B};
inline constexpr RecordField::UInt16 minutesToday{0x43C};
inline constexpr RecordField::UInt16 hostFlags{0x43E};
inline constexpr RecordField::Text location{0x440, 36};
inline constexpr RecordField::UInt32 accessFlags{0x464};

static_assert(RecordField::fitsDisjoint(size, {name.span(),
                                               securityLevel.span(),
                                               dateOrder.span(),
                                               protocolKey.span(),
                                               terminalFlags.span(),
                                               areaSet.span(),
                                               kbytesToday.span(),
                                               accountCounters.span(),
                                               lastUsedDate.span(),
                                               timePaybackDate.span(),
                                               kbytePaybackDate.span(),
                                               maximumMessages.span(),
                                               packetLimit.span(),
                                               archiver.span(),
                                               doorOptions.span(),
                                               passwordHash.span(),
                                               calls.span(),
                                               firstCallDate.span(),
                                               lastCallDate.span(),
                                               lastCallHour.span(),
                                               lastCallMinute.span(),
                                               minutesToday.span(),
                                               hostFlags.span(),
                                               location.span(),
                                               accessFlags.span()}),
              "the user record's fields lie apart inside its 1331 bytes");

} // namespace UserLayout

// HostUserRecord: a view over a user record for the fields the common library knows. The view
// does not own the bytes; setters change them in place.
class HostUserRecord {
public:
  static constexpr int size = UserLayout::size;
  static constexpr int nameWidth = UserLayout::name.width;

  // Any of these terminal flags means ANSI or AVATAR graphics.
  static constexpr std::uint32_t graphicsFlags = 0x2 | 0x2000 | 0x4000;

  enum DateOrder : std::uint8_t { monthDayYear = 0, yearMonthDay = 1, dayMonthYear = 2 };

  explicit HostUserRecord(std::uint8_t *bytes) : bytes_(bytes) {}
  std::uint8_t *bytes() const { return bytes_; }

  String name() const;
  // Cut to 35 characters; the rest of the field becomes zeros.
  void setName(const char *name);
  std::uint16_t securityLevel() const { return UserLayout::securityLevel.get(bytes_); }
  void setSecurityLevel(std::uint16_t level) { UserLayout::securityLevel.set(bytes_, level); }
  std::uint8_t dateOrder() const { return UserLayout::dateOrder.get(bytes_); }
  void setDateOrder(std::uint8_t order) { UserLayout::dateOrder.set(bytes_, order); }
  char protocolKey() const { return static_cast<char>(UserLayout::protocolKey.get(bytes_)); }
  void setProtocolKey(char key) {
    UserLayout::protocolKey.set(bytes_, static_cast<std::uint8_t>(key));
  }
  std::uint32_t terminalFlags() const { return UserLayout::terminalFlags.get(bytes_); }
  void setTerminalFlags(std::uint32_t flags) { UserLayout::terminalFlags.set(bytes_, flags); }
  bool hasGraphics() const { return (terminalFlags() & graphicsFlags) != 0; }
  AreaSet areaSet() const { return AreaSet::load(UserLayout::areaSet.in(bytes_)); }
  void setAreaSet(const AreaSet &areas) { areas.store(UserLayout::areaSet.in(bytes_)); }
  std::int32_t kbytesToday() const { return UserLayout::kbytesToday.get(bytes_); }
  void setKbytesToday(std::int32_t kbytes) { UserLayout::kbytesToday.set(bytes_, kbytes); }

private:
  std::uint8_t *bytes_;
};
