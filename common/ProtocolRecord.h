#pragma once
// One record of the host's transfer protocol list PROTOCOL.TVX (in the host system directory),
// 670 bytes, read until a short read. The host writes the list (its demo) and runs the
// protocols; the QWK door offers them to the caller. All of them go through ProtocolLayout.
//
//   offset width field
//   0      50    name: protocol name, zero-terminated
//   50     1     key letter
//   51     1     attributes: the protocol is offered to callers when bit 0x02 is set
//   52     1     engine (the host's): 'Z' ZMODEM, 'Y' YMODEM, 'X' XMODEM, 'L' local copy; 0 takes
//                it from the first word of the name
//   53     617   not used, kept
#include "common/RecordField.h"

#include <cstdint>
#include <string>

namespace ProtocolLayout {

constexpr const char *fileName = "PROTOCOL.TVX";
constexpr int size = 670;

inline constexpr RecordField::Text name{0, 50};
inline constexpr RecordField::Byte key{50};
inline constexpr RecordField::Byte attributes{51};
inline constexpr RecordField::Byte engine{52};

constexpr std::uint8_t attributeOffered = 0x02;

static_assert(RecordField::fitsDisjoint(size, {name.span(), key.span(), attributes.span(),
                                               engine.span()}),
              "a protocol record's fields lie apart inside its 670 bytes");

} // namespace ProtocolLayout

// A read view over one protocol record.
class ProtocolRecord {
public:
  explicit ProtocolRecord(const std::uint8_t *bytes) : bytes_(bytes) {}

  std::string name() const { return ProtocolLayout::name.get(bytes_); }
  char key() const { return static_cast<char>(ProtocolLayout::key.get(bytes_)); }
  bool isOffered() const {
    return (ProtocolLayout::attributes.get(bytes_) & ProtocolLayout::attributeOffered) != 0;
  }
  char engine() const { return static_cast<char>(ProtocolLayout::engine.get(bytes_)); }

private:
  const std::uint8_t *bytes_;
};
