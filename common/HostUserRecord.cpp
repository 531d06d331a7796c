/*
 * Reads and rewrites the name directly in the bytes the view points to.
 */
#include "common/HostUserRecord.h"

String HostUserRecord::name() const {
  return String(UserLayout::name.get(bytes_).c_str());
}

void HostUserRecord::setName(const char *name) {
  UserLayout::name.set(bytes_, name);
}
