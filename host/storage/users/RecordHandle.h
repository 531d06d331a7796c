#pragma once

#include <cstdint>
#include <string>

#include "common/DataFile.h"
#include "common/System.h"

// A file of the host's records, open for one operation: reads and writes at
// byte offsets, and byte-range locks that wait while another process holds
// the range. Closing (at the end of the scope) drops the locks too.
//
// The file is a DataFile opened with the sharing mode deny none, so the host
// takes part in the same sharing protocol as the plug-ins and HoraUtil
// (common/FileSharing.h): while HoraUtil holds a file deny write for a
// rewrite, opening it for writing waits and retries (10 seconds), and then
// opens the file that the rewrite put in its place.
class RecordHandle {
public:
  // Opens a Linux path with open(2) flags: O_RDONLY, O_WRONLY or O_RDWR,
  // and O_CREAT to create a missing file. isOpen() tells whether that worked.
  RecordHandle(const std::string &path, int flags);
  RecordHandle(const RecordHandle &) = delete;
  RecordHandle &operator=(const RecordHandle &) = delete;

  bool isOpen() const { return file_.isOpen(); }

  // Up to size bytes at offset: the number read (short at the end), or -1.
  std::int64_t readAt(std::int64_t offset, std::uint8_t *buffer, std::size_t size);
  // All size bytes at offset, or false.
  bool writeAt(std::int64_t offset, const std::uint8_t *buffer, std::size_t size);
  // The length of the file, or -1.
  std::int64_t size();
  bool truncate(std::int64_t length);

  // A read (shared) or write (exclusive) lock on the range, waiting up to 20
  // seconds while another opener holds it.
  bool lock(std::int64_t start, std::int64_t length, System::LockType type);
  void unlock(std::int64_t start, std::int64_t length);

private:
  DataFile file_;
};
