#pragma once

#include <cstdint>
#include <string>

#include "common/AreaRecord.h"
#include "host/storage/messages/AccessRequirement.h"

// A message area. The plug-ins get it as the area record that HostReadArea fills, 285 bytes
// (common/AreaRecord.h); the access requirements are AccessRequirement values.
struct MessageArea {
  static constexpr int recordSize = AreaRecord::size;
  static constexpr int numberOffset = AreaRecord::numberOffset;
  static constexpr int nameOffset = AreaRecord::nameOffset;
  static constexpr int nameWidth = AreaRecord::nameWidth;
  static constexpr int kindOffset = AreaRecord::kindOffset;
  static constexpr int readAccessOffset = AreaRecord::readAccessOffset;
  static constexpr int writeAccessOffset = AreaRecord::writeAccessOffset;
  static constexpr int sysopAccessOffset = AreaRecord::sysopAccessOffset;
  static constexpr int shortNameOffset = AreaRecord::shortNameOffset;
  static constexpr int qwkNameOffset = AreaRecord::qwkNameOffset;
  static constexpr int shortNameWidth = AreaRecord::shortNameWidth;

  static constexpr int firstNumber = 1;
  static constexpr int lastNumber = 1000;

  enum Kind : std::uint8_t {
    kindMixed = AreaRecord::kindMixed,
    kindPrivateOnly = AreaRecord::kindPrivateOnly,
    kindPublicOnly = AreaRecord::kindPublicOnly
  };

  int number = 0;
  std::string name;
  std::uint8_t kind = kindMixed;
  AccessRequirement readAccess;
  AccessRequirement writeAccess;
  AccessRequirement sysopAccess;
  std::string shortName;
  std::string qwkName;

  // Fills all recordSize bytes; texts longer than their fields are cut.
  void store(std::uint8_t *record) const;
  static MessageArea load(const std::uint8_t *record);

  // The kind from its name ("mixed", "private", "public") or digit; false when unknown.
  static bool parseKind(const std::string &text, std::uint8_t &kind);
  static const char *kindName(std::uint8_t kind);

  bool operator==(const MessageArea &) const = default;
};
