#include "host/storage/users/ExtensionMirror.h"

#include <strings.h>

#include <cstring>

#include "host/storage/users/RecordBytes.h"

namespace {

struct MirroredField {
  int userOffset;
  int extensionOffset;
  int width;
  bool bank; // a time bank field, which HoraUtil may change in the extension file
};

constexpr MirroredField mirroredFields[] = {
    {BbsUser::nameOffset, 0, BbsUser::nameWidth, false},
    {0x384, 0x89, 16, true},
    {0x394, 0x9F, 3, true},
    {0x3A3, 0x99, 3, true},
    {0x3A6, 0x9C, 3, true},
    {0x2E3, 176, 125, false},
};

} // namespace

void ExtensionMirror::toExtension(const BbsUser &user, std::uint8_t *extension) {
  for (const MirroredField &field : mirroredFields)
    std::memcpy(extension + field.extensionOffset, user.data() + field.userOffset, field.width);
}

void ExtensionMirror::bankFromExtension(const std::uint8_t *extension, BbsUser &user) {
  for (const MirroredField &field : mirroredFields)
    if (field.bank)
      std::memcpy(user.data() + field.userOffset, extension + field.extensionOffset, field.width);
}

bool ExtensionMirror::belongsTo(const std::uint8_t *extension, const BbsUser &user) {
  std::string name = RecordBytes::getText(extension, BbsUser::nameWidth);
  return !name.empty() && strcasecmp(name.c_str(), user.name().c_str()) == 0;
}
