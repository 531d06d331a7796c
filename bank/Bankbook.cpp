/*
 * Adds bankbook records by two routes: written directly to the file, or staged in a pending file
 * for a later append. Both build the same record and use the same lock offset, so they exclude
 * each other at the end of the file. The member record is the buffer for reads and writes: fill it
 * before append, and expect a read to replace it.
 */
#include "bank/Bankbook.h"

#include "common/DosPath.h"
#include "common/PendingWrites.h"

Bankbook::Bankbook(const char *directory) {
  setName(directory, fileName);
}

bool Bankbook::open(std::uint16_t mode, std::uint16_t bufferSize) {
  return RecordFile::open(mode, bufferSize);
}

std::int32_t Bankbook::count() {
  std::int64_t length = size();
  // A length of 300 bytes counts as 2 records, so append writes at byte 256, over the 44 stray
  // bytes.
  return length < 0 ? 0 : static_cast<std::int32_t>(length / BankbookRecord::size);
}

bool Bankbook::append() {
  if (!lockAppends())
    return false;
  // The count must be taken under the lock, or two writers could pick the same index. A failed
  // write skips the flush but still reaches the unlock.
  bool written = write(count()) && flush() == 0;
  unlockAppends();
  return written;
}

bool Bankbook::lockAppends() {
  return lock(appendLockOffset, 1);
}

bool Bankbook::unlockAppends() {
  return unlock(appendLockOffset, 1);
}

bool Bankbook::readRecord() {
  return readRecordBytes(record.bytes());
}

bool Bankbook::writeRecord() {
  return writeRecordBytes(record.bytes());
}

std::uint16_t Bankbook::recordSize() const {
  return BankbookRecord::size;
}

bool writeBankbookRecord(const char *directory, const char *userName, const char *otherName,
                         std::uint16_t amount, std::uint16_t type) {
  Bankbook bankbook(directory);
  if (!bankbook.open(Bankbook::appendMode))
    return false;
  bankbook.record = BankbookRecord(userName, otherName, amount, type);
  bool written = bankbook.append();
  bankbook.close();
  return written;
}

bool stageBankbookRecord(const char *directory, const std::string &pendingFile,
                         const char *userName, const char *otherName, std::uint16_t amount,
                         std::uint16_t type) {
  // This object only supplies the file's full name; the bankbook itself is not opened here.
  Bankbook bankbook(directory);
  PendingWrites::Write write;
  write.path = DosPath::toLinux(bankbook.name().text());
  if (write.path.empty() || pendingFile.empty())
    return false;
  write.appendLock = Bankbook::appendLockOffset;
  BankbookRecord record(userName, otherName, amount, type);
  write.bytes.assign(record.bytes(), record.bytes() + BankbookRecord::size);
  return PendingWrites::add(pendingFile, write);
}
