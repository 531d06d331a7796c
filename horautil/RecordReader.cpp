/*
 * Hands out fixed-size records in file order; open must succeed first, and callers read count()
 * times, since a partial record at the end makes readNext return false.
 */
#include "horautil/RecordReader.h"

bool RecordReader::open() {
  count_ = 0;
  if (recordSize_ <= 0 || recordSize_ > longestRecord) {
    return false;
  }
  if (!file_.open(name_.text(), DataFile::modeRead | DataFile::modeDenyNone, 4096)) {
    return false;
  }
  std::int64_t size = file_.size();
  count_ = size > 0 ? static_cast<std::int32_t>(size / recordSize_) : 0;
  return true;
}

bool RecordReader::readNext(std::uint8_t *record) {
  const std::uint16_t size = static_cast<std::uint16_t>(recordSize_);
  return file_.read(record, size) == size;
}
