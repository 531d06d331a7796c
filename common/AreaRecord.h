#pragma once
// The message-area record that the host's HostReadArea fills, 285 bytes. The host writes it and
// the plug-ins read it (the QWK door, the message writer), all through these offsets.
//
//   offset width field
//   0      2     area number, 16-bit (1 to 1000)
//   2      31    name, zero-terminated (up to 30 characters)
//   33     1     kind: 0 public or private, 1 private only, 2 public only
//   34     83    zero
//   117    6     read access requirement (the host's, handed whole to HostCheckAccess)
//   123    6     write access requirement
//   129    6     sysop access requirement: may read every private message of the area
//   135    108   zero
//   243    21    short name, zero-terminated: the area's short title
//   264    21    QWK name, zero-terminated: the name offline readers show
#include <cstdint>

namespace AreaRecord {

constexpr int size = 285;
constexpr int bufferSize = 1024; // room a reader gives HostReadArea; the host fills size bytes
constexpr int numberOffset = 0;
constexpr int nameOffset = 2;
constexpr int nameWidth = 31;
constexpr int kindOffset = 33;
constexpr int readAccessOffset = 117;
constexpr int writeAccessOffset = 123;
constexpr int sysopAccessOffset = 129;
constexpr int accessWidth = 6;
constexpr int shortNameOffset = 243;
constexpr int qwkNameOffset = 264;
constexpr int shortNameWidth = 21;

constexpr std::uint8_t kindMixed = 0;
constexpr std::uint8_t kindPrivateOnly = 1;
constexpr std::uint8_t kindPublicOnly = 2;

} // namespace AreaRecord
