#pragma once
// A user base in memory, for tests of the services and the loader.
#include "host/services/UserStore.h"

#include <array>
#include <vector>

class MemoryUserStore : public UserStore {
public:
  bool read(int32_t n, uint8_t *record) override;
  bool write(int32_t n, const uint8_t *record) override;
  int32_t find(const std::string &name) override;
  int32_t count() override { return static_cast<int32_t>(records.size()); }

  // Adds a record with this name (offset 4) and security level (offset 0x60); its number.
  int32_t add(const std::string &name, uint16_t level);

  std::vector<std::array<uint8_t, userRecordSize>> records;
  int writes = 0;
};
