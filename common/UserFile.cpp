/*
 * Gives typed access to single fields of the held extension record: each method finds its bytes in
 * bytes_ through an ExtensionLayout descriptor and converts them there. The setters change only
 * this buffer, so a change reaches the file when the record is written. An index out of range is
 * harmless: a getter answers a default value and a setter leaves the record as it is.
 */
#include "common/UserFile.h"

namespace {

// Puts three separately named fields under one index: 0 is the date at offset 153, 1 the one at
// 156, 2 the one at 159.
constexpr RecordField::Bytes accountDates[3] = {ExtensionLayout::timePaybackDate,
                                                ExtensionLayout::kbytePaybackDate,
                                                ExtensionLayout::lastUsedDate};

} // namespace

UserFile::UserFile(const char *directory, const char *fileName) {
  // A default AreaSet has its areas set, so it is stored explicitly rather than leaving the field
  // at whatever the buffer starts with.
  AreaSet().store(ExtensionLayout::areaSet.in(bytes_));
  setName(directory, fileName);
}

String UserFile::userName() const {
  return String(ExtensionLayout::name.get(bytes_).c_str());
}

void UserFile::setUserName(const char *text) {
  ExtensionLayout::name.set(bytes_, text);
}

Date UserFile::date(int index) const {
  return index >= 0 && index < 2 ? Date::load(ExtensionLayout::dates[index].in(bytes_)) : Date();
}

void UserFile::setDate(int index, const Date &date) {
  if (index >= 0 && index < 2)
    date.store(ExtensionLayout::dates[index].in(bytes_));
}

std::uint16_t UserFile::counter(int index) const {
  // Index 7 reads offset 137 + 7 * 2 = 151, the last counter before the date at 153.
  return index >= 0 && index < counterCount ? ExtensionLayout::accountCounters.get(bytes_, index)
                                            : 0;
}

void UserFile::setCounter(int index, std::uint16_t value) {
  if (index >= 0 && index < counterCount)
    ExtensionLayout::accountCounters.set(bytes_, index, value);
}

Date UserFile::accountDate(int index) const {
  return index >= 0 && index < 3 ? Date::load(accountDates[index].in(bytes_)) : Date();
}

void UserFile::setAccountDate(int index, const Date &date) {
  if (index >= 0 && index < 3)
    date.store(accountDates[index].in(bytes_));
}

AccessFlags UserFile::accessFlags(int index) const {
  return index >= 0 && index < 2 ? AccessFlags(ExtensionLayout::accessFlags[index].get(bytes_))
                                 : AccessFlags();
}

void UserFile::setAccessFlags(int index, const AccessFlags &flags) {
  if (index >= 0 && index < 2)
    ExtensionLayout::accessFlags[index].set(bytes_, flags.value());
}
