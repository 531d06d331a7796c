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
    const char *recordName = reinterpret_cast<const char *>(records[i].data() + 4);
    if (strncasecmp(recordName, name.c_str(), 36) == 0 && name.size() < 36)
      return i;
  }
  return -1;
}

int32_t MemoryUserStore::add(const std::string &name, uint16_t level) {
  std::array<uint8_t, userRecordSize> record{};
  std::strncpy(reinterpret_cast<char *>(record.data() + 4), name.c_str(), 35);
  record[0x60] = static_cast<uint8_t>(level);
  record[0x61] = static_cast<uint8_t>(level >> 8);
  records.push_back(record);
  return count() - 1;
}
