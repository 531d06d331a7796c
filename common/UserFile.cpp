#include "common/UserFile.h"

#include <cstring>
#include <string>

#include "common/LittleEndian.h"

UserFile::UserFile(const char *directory, const char *fileName) {
  std::memset(bytes_, 0, size);
  AreaSet().store(bytes_ + areaSetOffset);
  setName(directory, fileName);
}

void UserFile::clear() {
  std::memset(bytes_, 0, size);
}

void UserFile::copyFrom(const UserFile &other) {
  std::memcpy(bytes_, other.bytes_, size);
}

String UserFile::userName() const {
  std::string name(reinterpret_cast<const char *>(bytes_ + nameOffset),
                   LittleEndian::textLength(bytes_ + nameOffset, nameWidth));
  return String(name.c_str());
}

void UserFile::setUserName(const char *name) {
  LittleEndian::storeText(bytes_ + nameOffset, nameWidth, name);
}

Date UserFile::date(int index) const {
  return index >= 0 && index < 2 ? Date::load(bytes_ + dateOffsets[index]) : Date();
}

void UserFile::setDate(int index, const Date &date) {
  if (index >= 0 && index < 2)
    date.store(bytes_ + dateOffsets[index]);
}

std::uint16_t UserFile::counter(int index) const {
  return index >= 0 && index < counterCount
             ? LittleEndian::loadUInt16(bytes_ + countersOffset + 2 * index)
             : 0;
}

void UserFile::setCounter(int index, std::uint16_t value) {
  if (index >= 0 && index < counterCount)
    LittleEndian::storeUInt16(bytes_ + countersOffset + 2 * index, value);
}

Date UserFile::accountDate(int index) const {
  return index >= 0 && index < 3 ? Date::load(bytes_ + accountDateOffsets[index]) : Date();
}

void UserFile::setAccountDate(int index, const Date &date) {
  if (index >= 0 && index < 3)
    date.store(bytes_ + accountDateOffsets[index]);
}

AccessFlags UserFile::accessFlags(int index) const {
  return index >= 0 && index < 2 ? AccessFlags::load(bytes_ + accessFlagsOffsets[index])
                                 : AccessFlags();
}

void UserFile::setAccessFlags(int index, const AccessFlags &flags) {
  if (index >= 0 && index < 2)
    flags.store(bytes_ + accessFlagsOffsets[index]);
}
