/*
 * Keeps user records as raw byte arrays in a vector, where a record's number is its index. Records
 * are never removed, so a number stays valid as the vector grows.
 */
#include "host/services/MemoryUserStore.h"

#include <cstring>
#include <strings.h>

bool MemoryUserStore::read(int32_t n, uint8_t *record) {
  if (n < 0 || n >= count() || record == nullptr)
    return false;
  std::memcpy(record, records[n].data(), userRecordSize);
  return true;
}

bool MemoryUserStore::write(int32_t n, const uint8_t *record) {
  // n equal to count() is allowed here, unlike in read: with 3 records, writing number 3 appends a
  // fourth.
  if (n < 0 || n > count() || record == nullptr)
    return false;
  if (n == count())
    records.emplace_back();
  std::memcpy(records[n].data(), record, userRecordSize);
  ++writes;
  return true;
}

int32_t MemoryUserStore::find(const std::string &name) {
  for (int32_t i = 0; i < count(); ++i) {
    const char *recordName = UserLayout::name.chars(records[i].data());
    // The comparison stops at the field's width, so the length test rejects a longer name that
    // merely starts the same.
    if (strncasecmp(recordName, name.c_str(), UserLayout::name.width) == 0 &&
        name.size() < static_cast<std::size_t>(UserLayout::name.width))
      return i;
  }
  return -1;
}

int32_t MemoryUserStore::add(const std::string &name, uint16_t level) {
  std::array<uint8_t, userRecordSize> record{};
  UserLayout::name.set(record.data(), name.c_str());
  UserLayout::securityLevel.set(record.data(), level);
  records.push_back(record);
  return count() - 1;
}
