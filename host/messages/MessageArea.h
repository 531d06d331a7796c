#pragma once

#include <cstdint>
#include <string>

#include "host/messages/AccessRequirement.h"

// A message area. The plug-ins get it as the area record that HostReadArea fills, 285 bytes:
//
// | offset | width | field                                                          |
// |--------|-------|----------------------------------------------------------------|
// | 0      | 2     | number, 16-bit (1 to 1000)                                     |
// | 2      | 31    | name, zero-terminated (up to 30 characters)                    |
// | 33     | 1     | kind: 0 public or private, 1 private only, 2 public only       |
// | 34     | 83    | zero                                                           |
// | 117    | 6     | readAccess (AccessRequirement)                                 |
// | 123    | 6     | writeAccess                                                    |
// | 129    | 6     | sysopAccess: may read every private message of the area        |
// | 135    | 108   | zero                                                           |
// | 243    | 21    | shortName, zero-terminated: the area's short title             |
// | 264    | 21    | qwkName, zero-terminated: the name offline readers show        |
struct MessageArea {
  static constexpr int recordSize = 285;
  static constexpr int numberOffset = 0;
  static constexpr int nameOffset = 2;
  static constexpr int nameWidth = 31;
  static constexpr int kindOffset = 33;
  static constexpr int readAccessOffset = 117;
  static constexpr int writeAccessOffset = 123;
  static constexpr int sysopAccessOffset = 129;
  static constexpr int shortNameOffset = 243;
  static constexpr int qwkNameOffset = 264;
  static constexpr int shortNameWidth = 21;

  static constexpr int firstNumber = 1;
  static constexpr int lastNumber = 1000;

  enum Kind : std::uint8_t { kindMixed = 0, kindPrivateOnly = 1, kindPublicOnly = 2 };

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
