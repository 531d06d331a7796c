/*
 * Converts the name after each successful read and counts whole records: 2500 bytes give 2.
 */
#include "horautil/RatsFile.h"

bool RatsFile::readRecord() {
  if (!readRecordBytes(record.bytes())) {
    return false;
  }
  record.makeNameText();
  return true;
}

std::int32_t RatsFile::count() {
  std::int64_t length = size();
  return length > 0 ? static_cast<std::int32_t>(length / RatsRecord::size) : 0;
}
