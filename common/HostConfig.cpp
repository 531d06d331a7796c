/*
 * Loads and saves the configuration record and gives typed access to its flags and times. The
 * setters change only bytes_, so save must follow to store them; an index out of range reads as a
 * default value and is ignored on writing.
 */
#include "common/HostConfig.h"

HostConfig::HostConfig(const char *directory, const char *fileName) {
  setName(directory, fileName);
}

bool HostConfig::load() {
  if (!open(modeRead, 4096))
    return false;
  bool loaded = read(0);
  close();
  return loaded;
}

bool HostConfig::save() {
  if (!open(modeCreate, 0))
    return false;
  bool saved = write(0);
  // flush stands first so that it runs even after a failed write; either failure makes save return
  // false.
  saved = flush() == 0 && saved;
  close();
  return saved;
}

AccessFlags HostConfig::accessFlags(int index) const {
  return index >= 0 && index < 3 ? AccessFlags::load(ConfigLayout::accessFlags[index].in(bytes_))
                                 : AccessFlags();
}

void HostConfig::setAccessFlags(int index, const AccessFlags &flags) {
  if (index >= 0 && index < 3)
    flags.store(ConfigLayout::accessFlags[index].in(bytes_));
}

Time HostConfig::time(int index) const {
  return index >= 0 && index < 4 ? Time::load(ConfigLayout::times[index].in(bytes_)) : Time();
}

void HostConfig::setTime(int index, const Time &time) {
  if (index >= 0 && index < 4)
    time.store(ConfigLayout::times[index].in(bytes_));
}
