/*
 * Searches a section's entries by key, moving the list's own cursor to the match.
 */
#include "common/ProfileSection.h"

ProfileEntry *ProfileSection::find(const char *key) {
  for (entries.first(); !entries.atEnd(); entries.next()) {
    ProfileEntry *entry = static_cast<ProfileEntry *>(entries.get());
    if (entry->key == key)
      return entry;
  }
  return nullptr;
}
