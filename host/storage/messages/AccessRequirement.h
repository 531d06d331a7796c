#pragma once

#include <cstdint>
#include <string>

#include "common/AreaRecord.h"

// An access requirement of a message area as the plug-ins hand it to HostCheckAccess: six bytes
// (AccessRequirementLayout, common/AreaRecord.h): the lowest security level, and the access flags
// the caller must all hold.
//
// Flags are numbered 1 to 32 by the letters "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456"; flag k is bit
// 32 - k, so A is the most significant bit.
struct AccessRequirement {
  static constexpr int size = AccessRequirementLayout::size;

  std::uint16_t minimumLevel = 0;
  std::uint32_t flags = 0;

  static AccessRequirement load(const std::uint8_t *bytes);
  void store(std::uint8_t *bytes) const;

  // True when a caller of that level holding those flags meets the requirement.
  bool isMetBy(std::uint16_t level, std::uint32_t callerFlags) const {
    return level >= minimumLevel && (callerFlags & flags) == flags;
  }

  // "LEVEL" or "LEVEL/FLAGS" as the sysop writes it ("10", "50/AB"); false on anything else.
  static bool parse(const std::string &text, AccessRequirement &out);
  std::string toText() const;

  bool operator==(const AccessRequirement &) const = default;
};
