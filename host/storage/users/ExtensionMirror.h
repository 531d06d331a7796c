#pragma once

#include <cstdint>

#include "common/UserFile.h"
#include "host/storage/users/BbsUser.h"

// The fields of the host user record that the user extension file
// UsersTx.Bbs (711-byte records) repeats, because plug-ins and HoraUtil read
// and change them there directly: the user name, the time bank's eight
// counters, the date the user last used the bank, the payback dates of the
// time and kbyte loans, and the QWK area selection (their places:
// UserLayout in common/HostUserRecord.h, ExtensionLayout in common/UserFile.h).
//
// Every other byte of an extension record is carried unchanged.
class ExtensionMirror {
public:
  static constexpr int extensionSize = ExtensionLayout::size;

  // Copies the mirrored fields of user into the extension record.
  static void toExtension(const BbsUser &user, std::uint8_t *extension);
  // Copies the time bank's fields of the extension record into user: HoraUtil
  // clears and converts accounts in UsersTx.Bbs, so its values win when the
  // record belongs to the same user.
  static void bankFromExtension(const std::uint8_t *extension, BbsUser &user);
  // True when the extension record carries this user's name (ignoring case).
  static bool belongsTo(const std::uint8_t *extension, const BbsUser &user);
};
