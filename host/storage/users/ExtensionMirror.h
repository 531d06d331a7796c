#pragma once

#include <cstdint>

#include "host/storage/users/BbsUser.h"

// The fields of the host user record that the user extension file
// UsersTx.Bbs (711-byte records) repeats, because plug-ins and HoraUtil read
// and change them there directly:
//
// | user record  | UsersTx.Bbs | field                                       |
// |--------------|-------------|---------------------------------------------|
// | 0x04, 36     | 0, 36       | user name                                   |
// | 0x384-0x393  | 0x89-0x98   | the time bank's eight 16-bit counters       |
// | 0x394, 3     | 0x9F, 3     | the date the user last used the bank        |
// | 0x3A3, 3     | 0x99, 3     | payback date of the time loan               |
// | 0x3A6, 3     | 0x9C, 3     | payback date of the kbyte loan              |
// | 0x2E3, 125   | 176, 125    | QWK area selection                          |
//
// Every other byte of an extension record is carried unchanged.
class ExtensionMirror {
public:
  static constexpr int extensionSize = 711;

  // Copies the mirrored fields of user into the extension record.
  static void toExtension(const BbsUser &user, std::uint8_t *extension);
  // Copies the time bank's fields of the extension record into user: HoraUtil
  // clears and converts accounts in UsersTx.Bbs, so its values win when the
  // record belongs to the same user.
  static void bankFromExtension(const std::uint8_t *extension, BbsUser &user);
  // True when the extension record carries this user's name (ignoring case).
  static bool belongsTo(const std::uint8_t *extension, const BbsUser &user);
};
