#include "common/HostConfig.h"

#include <cstring>
#include <string>

#include "common/LittleEndian.h"

HostConfig::HostConfig(const char *directory, const char *fileName) {
  std::memset(bytes_, 0, size);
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
  saved = flush() == 0 && saved;
  close();
  return saved;
}

AccessFlags HostConfig::accessFlags(int index) const {
  return index >= 0 && index < 3 ? AccessFlags::load(bytes_ + accessFlagsOffsets[index])
                                 : AccessFlags();
}

void HostConfig::setAccessFlags(int index, const AccessFlags &flags) {
  if (index >= 0 && index < 3)
    flags.store(bytes_ + accessFlagsOffsets[index]);
}

Time HostConfig::time(int index) const {
  return index >= 0 && index < 4 ? Time::load(bytes_ + timeOffsets[index]) : Time();
}

void HostConfig::setTime(int index, const Time &time) {
  if (index >= 0 && index < 4)
    time.store(bytes_ + timeOffsets[index]);
}

void HostConfig::copyFrom(const std::uint8_t *record) {
  std::memcpy(bytes_, record, size);
}

String HostConfig::text(int offset, int width) const {
  const std::uint8_t *field = bytes_ + offset;
  std::string value(reinterpret_cast<const char *>(field), LittleEndian::textLength(field, width));
  return String(value.c_str());
}

void HostConfig::setText(int offset, int width, const char *text) {
  LittleEndian::storeText(bytes_ + offset, width, text);
}
