#pragma once
// The message record that the host's HostFirstMessage and HostNextMessage fill, 168 bytes. The
// host writes it and the plug-ins read it (the QWK door), all through these offsets.
//
//   offset width field
//   0      4     number, signed 32-bit
//   4      4     id, signed 32-bit: the value a last-read pointer takes
//   8      36    sender, zero-terminated (up to 35 characters)
//   44     36    recipient, zero-terminated
//   80     66    subject, zero-terminated (up to 65 characters)
//   146    4     attributes: bit 0 private, bit 1 received
//   150    3     date: day, month, years since 1900 (unsigned, up to 2155)
//   153    1     hour
//   154    1     minute
//   155    7     zero
//   162    4     number of the message this one replies to, signed; 0 for none
//   166    2     area: the host's note of the area the record came from
#include <cstdint>

namespace MessageRecord {

constexpr int size = 168;
constexpr int bufferSize = 1024; // room a reader gives the host; the host fills size bytes
constexpr int numberOffset = 0;
constexpr int idOffset = 4;
constexpr int fromOffset = 8;
constexpr int toOffset = 44;
constexpr int personWidth = 36;
constexpr int subjectOffset = 80;
constexpr int subjectWidth = 66;
constexpr int attributesOffset = 146;
constexpr int dateOffset = 150;
constexpr int hourOffset = 153;
constexpr int minuteOffset = 154;
constexpr int replyToOffset = 162;
constexpr int areaOffset = 166;

constexpr std::uint32_t attributePrivate = 0x1;
constexpr std::uint32_t attributeReceived = 0x2;

} // namespace MessageRecord
