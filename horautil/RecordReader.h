#pragma once

#include <cstdint>

#include "common/DataFile.h"
#include "common/String.h"

// RecordReader: reads a file of fixed-size records from the first to the
// last, shared with every other opener (read, deny none, 4096-byte buffer).
// The count is 32-bit, so large files are read whole; a trailing partial
// record is not counted.
class RecordReader {
public:
  static constexpr int longestRecord = 4096;

  RecordReader(const String &name, int recordSize) : name_(name), recordSize_(recordSize) {}

  bool open();
  void close() { file_.close(); }
  const String &name() const { return name_; }
  std::int32_t count() const { return count_; }
  // The next record into record (recordSize bytes); false when it could not
  // be read whole.
  bool readNext(std::uint8_t *record);

private:
  String name_;
  int recordSize_;
  std::int32_t count_ = 0;
  DataFile file_;
};
