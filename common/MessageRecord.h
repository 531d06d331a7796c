#pragma once
// The message record that the host's HostFirstMessage and HostNextMessage fill, 168 bytes. The
// host writes it and the plug-ins read it (the QWK door), all through MessageLayout.
//
//   offset width field
//   0      4     number, signed 32-bit
//   4      4     id, signed 32-bit: the value a last-read pointer takes
//   8      36    from: sender, zero-terminated (up to 35 characters)
//   44     36    to: recipient, zero-terminated
//   80     66    subject, zero-terminated (up to 65 characters)
//   146    4     attributes: bit 0 private, bit 1 received
//   150    3     date: day, month, years since 1900 (unsigned, up to 2155)
//   153    1     hour
//   154    1     minute
//   155    7     zero
//   162    4     replyTo: number of the message this one replies to, signed; 0 for none
//   166    2     area: the host's note of the area the record came from
#include <cstdint>

#include "common/RecordField.h"

namespace MessageLayout {

constexpr int size = 168;
constexpr int bufferSize = 1024; // room a reader gives the host; the host fills size bytes

inline constexpr RecordField::Int32 number{0};
inline constexpr RecordField::Int32 id{4};
inline constexpr RecordField::Text from{8, 36};
inline constexpr RecordField::Text to{44, 36};
inline constexpr RecordField::Text subject{80, 66};
inline constexpr RecordField::UInt32 attributes{146};
inline constexpr RecordField::Bytes date{150, 3};
inline constexpr RecordField::Byte hour{153};
inline constexpr RecordField::Byte minute{154};
inline constexpr RecordField::Int32 replyTo{162};
inline constexpr RecordField::UInt16 area{166};

constexpr std::uint32_t attributePrivate = 0x1;
constexpr std::uint32_t attributeReceived = 0x2;

static_assert(RecordField::fitsDisjoint(size,
                                        {number.span(), id.span(), from.span(), to.span(),
                                         subject.span(), attributes.span(), date.span(),
                                         hour.span(), minute.span(), replyTo.span(), area.span()}),
              "the message record's fields lie apart inside its 168 bytes");

} // namespace MessageLayout
