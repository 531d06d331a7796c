/*
 * Copies fields between a user record and an extension record from one table of paired spans, so
 * both directions work on the same list. Going out, the whole table is copied; coming back, only
 * the entries marked as bank fields are. The way back does not check whose record it gets, so
 * belongsTo has to be asked first.
 */
#include "host/storage/users/ExtensionMirror.h"

#include <strings.h>

#include <cstring>

#include "common/HostUserRecord.h"
#include "common/LittleEndian.h"
#include "common/UserFile.h"

namespace {

struct MirroredField {
  RecordField::Span user;
  RecordField::Span extension;
  bool bank; // a time bank field, which HoraUtil may change in the extension file
};

constexpr MirroredField mirroredFields[] = {
    {UserLayout::name.span(), ExtensionLayout::name.span(), false},
    {UserLayout::accountCounters.span(), ExtensionLayout::accountCounters.span(), true},
    {UserLayout::lastUsedDate.span(), ExtensionLayout::lastUsedDate.span(), true},
    {UserLayout::timePaybackDate.span(), ExtensionLayout::timePaybackDate.span(), true},
    {UserLayout::kbytePaybackDate.span(), ExtensionLayout::kbytePaybackDate.span(), true},
    {UserLayout::areaSet.span(), ExtensionLayout::areaSet.span(), false},
};

// The copies take the width of the user side for both records, so unequal spans would spill into a
// neighbouring field or miss part of one.
constexpr bool sameWidths() {
  for (const MirroredField &field : mirroredFields)
    if (field.user.width != field.extension.width)
      return false;
  return true;
}
static_assert(sameWidths(), "a mirrored field has the same width in both records");

} // namespace

void ExtensionMirror::toExtension(const BbsUser &user, std::uint8_t *extension) {
  for (const MirroredField &field : mirroredFields)
    std::memcpy(extension + field.extension.offset, user.data() + field.user.offset,
                field.user.width);
}

void ExtensionMirror::bankFromExtension(const std::uint8_t *extension, BbsUser &user) {
  for (const MirroredField &field : mirroredFields)
    if (field.bank)
      std::memcpy(user.data() + field.user.offset, extension + field.extension.offset,
                  field.user.width);
}

// An empty name in the extension record matches nobody.
bool ExtensionMirror::belongsTo(const std::uint8_t *extension, const BbsUser &user) {
  std::string name = ExtensionLayout::name.get(extension);
  return !name.empty() && strcasecmp(name.c_str(), user.name().c_str()) == 0;
}
