#pragma once
// The message-area record that the host's HostReadArea fills, 285 bytes. The host writes it and
// the plug-ins read it (the QWK door, the message writer), all through AreaLayout.
//
//   offset width field
//   0      2     number: area number, 16-bit (1 to 1000)
//   2      31    name, zero-terminated (up to 30 characters)
//   33     1     kind: 0 public or private, 1 private only, 2 public only
//   34     83    zero
//   117    6     readAccess: read access requirement (the host's, handed whole to
//                HostCheckAccess; AccessRequirementLayout)
//   123    6     writeAccess: write access requirement
//   129    6     sysopAccess: sysop access requirement, may read every private message of the area
//   135    108   zero
//   243    21    shortName, zero-terminated: the area's short title
//   264    21    qwkName, zero-terminated: the name offline readers show
#include <cstdint>

#include "common/RecordField.h"

// The host's access requirement inside the area record, 6 bytes.
//
//   offset width field
//   0      2     minimumLevel: lowest security level, unsigned
//   2      4     flags: the AccessFlags the caller must all hold
namespace AccessRequirementLayout {

constexpr int size = 6;

inline constexpr RecordField::UInt16 minimumLevel{0};
inline constexpr RecordField::UInt32 flags{2};

static_assert(RecordField::fitsDisjoint(size, {minimumLevel.span(), flags.span()}),
              "an access requirement's fields lie apart inside its 6 bytes");

} // namespace AccessRequirementLayout

namespace AreaLayout {

constexpr int size = 285;
constexpr int bufferSize = 1024; // room a reader gives HostReadArea; the host fills size bytes

inline constexpr RecordField::Int16 number{0};
inline constexpr RecordField::Text name{2, 31};
inline constexpr RecordField::Byte kind{33};
inline constexpr RecordField::Bytes readAccess{117, AccessRequirementLayout::size};
inline constexpr RecordField::Bytes writeAccess{123, AccessRequirementLayout::size};
inline constexpr RecordField::Bytes sysopAccess{129, AccessRequirementLayout::size};
inline constexpr RecordField::Text shortName{243, 21};
inline constexpr RecordField::Text qwkName{264, 21};

constexpr std::uint8_t kindMixed = 0;
constexpr std::uint8_t kindPrivateOnly = 1;
constexpr std::uint8_t kindPublicOnly = 2;

static_assert(RecordField::fitsDisjoint(size,
                                        {number.span(), name.span(), kind.span(), readAccess.span(),
                                         writeAccess.span(), sysopAccess.span(), shortName.span(),
                                         qwkName.span()}),
              "the area record's fields lie apart inside its 285 bytes");

} // namespace AreaLayout
