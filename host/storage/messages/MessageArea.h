#pragma once

#include <cstdint>
#include <string>

#include "common/AreaRecord.h"
#include "host/storage/messages/AccessRequirement.h"

// A message area. The plug-ins get it as the area record that HostReadArea fills, 285 bytes
// (common/AreaRecord.h); the access requirements are AccessRequirement values.
struct MessageArea {
  static constexpr int recordSize = AreaLayout::size;
  static constexpr int nameWidth = AreaLayout::name.width;
  static constexpr int shortNameWidth = AreaLayout::shortName.width;

  static constexpr int firstNumber = 1;
  static constexpr int lastNumber = 1000;

  enum Kind : std::uint8_t {
    kindMixed = AreaLayout::kindMixed,
    kindPrivateOnly = AreaLayout::kindPrivateOnly,
    kindPublicOnly = AreaLayout::kindPublicOnly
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
