/*
 * Moves whole fixed-size records between a file and the object of a subclass. read() and write()
 * seek when given an index and then call the virtual readRecord() or writeRecord(), which a
 * subclass can build on the byte helpers at the end. The base record length of 0 makes those
 * helpers fail and recordCount() give 0.
 */
#include "common/RecordFile.h"

bool RecordFile::readRecord() {
  return false;
}

bool RecordFile::writeRecord() {
  return false;
}

std::uint16_t RecordFile::recordSize() const {
  return 0;
}

void RecordFile::notify(int) {}

void RecordFile::setName(const char *directory, const char *fileName) {
  name_.assign(directory);
  if (!name_.isEmpty() && name_.lastChar() != '\\')
    name_.append('\\');
  name_.append(fileName);
  name_.capitalise();
}

bool RecordFile::open(std::uint16_t mode, std::uint16_t bufferSize) {
  if (isOpen())
    close();
  notify(eventOpen);
  return DataFile::open(name_.text(), mode, bufferSize);
}

void RecordFile::close() {
  notify(eventClose);
  DataFile::close();
}

bool RecordFile::read(std::int32_t index) {
  notify(eventRead);
  if (index != -1 && !seekRecord(index))
    return false;
  return readRecord();
}

bool RecordFile::write(std::int32_t index) {
  notify(eventWrite);
  if (index != -1 && !seekRecord(index))
    return false;
  return writeRecord();
}

bool RecordFile::seekRecord(std::int32_t n) {
  notify(eventSeek);
  // Worked out in 64 bits, as the index times the record length can pass 32 bits.
  std::int64_t target = std::int64_t(n) * recordSize();
  std::int64_t position = tell();
  // With an error still pending tell() has no position: seek absolutely.
  if (position < 0)
    return seek(target, 0) == target;
  // Record 3 of 16 bytes, from position 64, is a move of 48 - 64 = -16.
  return seek(target - position, 1) == target;
}

std::uint16_t RecordFile::recordCount() {
  std::uint16_t length = recordSize();
  std::int64_t bytes = size();
  if (length == 0 || bytes <= 0)
    return 0;
  // A partial record at the end is not counted: 40 bytes hold two records of 16.
  return static_cast<std::uint16_t>(bytes / length);
}

bool RecordFile::readRecordBytes(std::uint8_t *record) {
  std::uint16_t length = recordSize();
  return length != 0 && DataFile::read(record, length) == length;
}

bool RecordFile::writeRecordBytes(const std::uint8_t *record) {
  std::uint16_t length = recordSize();
  return length != 0 && DataFile::write(record, length) == length;
}
