#pragma once

#include <cstdint>
#include <string>

#include "common/System.h"

// A file of the host's records, open for one operation: reads and writes at
// byte offsets, and byte-range locks that wait while another process holds
// the range. Closing (at the end of the scope) drops the locks too.
class RecordHandle {
public:
  // How long lock() waits for a range another opener holds.
  static constexpr int lockWaitMilliseconds = 20000;

  // Opens path with open(2) flags; isOpen() tells whether that worked.
  RecordHandle(const std::string &path, int flags);
  ~RecordHandle();
  RecordHandle(const RecordHandle &) = delete;
  RecordHandle &operator=(const RecordHandle &) = delete;

  bool isOpen() const { return handle_ >= 0; }

  // Up to size bytes at offset: the number read (short at the end), or -1.
  std::int64_t readAt(std::int64_t offset, std::uint8_t *buffer, std::size_t size);
  // All size bytes at offset, or false.
  bool writeAt(std::int64_t offset, const std::uint8_t *buffer, std::size_t size);
  // The length of the file, or -1.
  std::int64_t size();
  bool truncate(std::int64_t length);

  // A read or write lock on the range, waiting up to lockWaitMilliseconds.
  bool lock(std::int64_t start, std::int64_t length, System::LockType type);
  void unlock(std::int64_t start, std::int64_t length);

private:
  int handle_;
};
